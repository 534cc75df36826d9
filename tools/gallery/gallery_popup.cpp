// SPDX-License-Identifier: GPL-2.0-or-later
#include "gallery_popup.h"

#include "core/process_values.h"
#include "ui/image_loading.h"
#include "ui/skin_paint.h"

namespace vexmo::gallery {

namespace {

constexpr int kListWidth = 162;
constexpr int kRowLeft = 1;
constexpr int kRowRight = 161;
constexpr int kRowHeight = 22;
constexpr int kSeparatorHeight = 4;
constexpr int kSeparatorLine = 2;
constexpr ColourRef kSeparatorColour = 0xDEA035;
// Text inset from the row's sides, in client pixels.
constexpr int kTextInset = 2;

// ListSize and InitUI both stack rows by this height, so they agree on the list's extent.
int RowHeight(const PopupRow& row)
{
    return row.separator ? kSeparatorHeight : kRowHeight;
}

} // namespace

// The normal and hover pair is used for plain rows, and the sub-list pair for rows with subList
// set.
CGalleryPopup::CGalleryPopup(int kind, std::vector<PopupRow> rows, const QString& moduleFolder) : rows_(std::move(rows))
{
    PopupKind = kind;
    rowNormal_ = DecodeImageFile(moduleFolder + "skins/menu_nr.png");
    rowHover_ = DecodeImageFile(moduleFolder + "skins/menu_ov.png");
    subNormal_ = DecodeImageFile(moduleFolder + "skins/menusub_nr.png");
    subHover_ = DecodeImageFile(moduleFolder + "skins/menusub_ov.png");
}

// Stacks the design heights plus one pixel, then scales; a row, a separator and a row give 1 + 22
// + 4 + 22 = 49.
QSize CGalleryPopup::ListSize() const
{
    int height = 1;
    for (const PopupRow& row : rows_)
        height += RowHeight(row);
    return {ScaledLength(kListWidth, UiScale), ScaledLength(height, UiScale)};
}

UiRect CGalleryPopup::RowRect(int index) const
{
    if (index < 0 || index >= static_cast<int>(rects_.size()))
        return {};
    return rects_[static_cast<std::size_t>(index)];
}

// Each edge is scaled on its own, and a row's bottom is the next row's top, so rows stay adjacent
// after rounding. DrawItems and OnMouseMove see no rows until this has run.
void CGalleryPopup::InitUI()
{
    const float s = UiScale;
    rects_.clear();
    int top = 0;
    for (const PopupRow& row : rows_) {
        const int bottom = top + RowHeight(row);
        rects_.push_back(
            {ScaledLength(kRowLeft, s), ScaledLength(top, s), ScaledLength(kRowRight, s), ScaledLength(bottom, s)});
        top = bottom;
    }
}

void CGalleryPopup::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawImageOver(dc, BackgroundImage, client);
    DrawItems(dc, client);
}

void CGalleryPopup::DrawItems(QPainter& dc, const UiRect&)
{
    const float s = UiScale;
    for (std::size_t i = 0; i < rows_.size() && i < rects_.size(); ++i) {
        const PopupRow& row = rows_[i];
        const UiRect& rect = rects_[i];
        if (row.separator) {
            // The separator line is one pixel high at any scale; only its offset from the row top
            // is scaled.
            const int y = rect.top + ScaledLength(kSeparatorLine, s);
            FillSolid(dc, {rect.left, y, rect.right, y + 1}, kSeparatorColour);
            continue;
        }
        // HoverRow -1 matches no index, so every row then draws with its normal image and grey
        // text.
        const bool hovered = static_cast<int>(i) == HoverRow;
        const QImage& image = row.subList ? (hovered ? subHover_ : subNormal_) : (hovered ? rowHover_ : rowNormal_);
        DrawImageOver(dc, image, rect);
        // kTextInset is added unscaled.
        DrawSkinText(dc, PopupFont, row.text, {rect.left + kTextInset, rect.top, rect.right - kTextInset, rect.bottom},
                     hovered ? kTextWhite : kTextGrey,
                     kTextCenter | kTextSingleLine | kTextVCenter | kTextWordEllipsis);
    }
}

// Picks the non-separator row under the point (the last match if rects overlap), or -1 for none,
// and returns true only when that changes HoverRow.
bool CGalleryPopup::OnMouseMove(int x, int y)
{
    int hover = -1;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (!rows_[i].separator && rects_[i].Contains(x, y))
            hover = static_cast<int>(i);
    }
    if (hover == HoverRow)
        return false;
    HoverRow = hover;
    return true;
}

} // namespace vexmo::gallery
