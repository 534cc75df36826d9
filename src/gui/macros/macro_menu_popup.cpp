// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/macros/macro_menu_popup.h"

#include "core/process_values.h"
#include "ui/image_loading.h"
#include "ui/skin_paint.h"

namespace vexmo {

namespace {

// Row height in design units; SizeFor and InitUI both scale it with UiScale, so the window height
// and the row rectangles stay in step.
constexpr int kRowHeight = 22;
constexpr int kWidth = 162;
constexpr int kTextMargin = 10;

QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

} // namespace

CMacroMenuPopup::CMacroMenuPopup(int kind, std::uint32_t choiceMessage, std::vector<Item> items)
    : choiceMessage_(choiceMessage), items_(std::move(items))
{
    PopupKind = kind;
}

QSize CMacroMenuPopup::SizeFor(std::size_t rows)
{
    const float s = UiScale;
    // Rows stack with no gap, plus one scaled unit at the bottom; for example three rows at scale
    // 1 give a window of 162 × (3 × 22 + 1) = 162 × 67.
    return QSize(ScaledLength(kWidth, s), static_cast<int>(rows) * ScaledLength(kRowHeight, s) + ScaledLength(1, s));
}

void CMacroMenuPopup::InitUI()
{
    const float s = UiScale;
    // Cleared first so that running InitUI again does not add a second set of rows.
    rows_.clear();
    const int height = ScaledLength(kRowHeight, s);
    for (std::size_t n = 0; n < items_.size(); ++n) {
        const int top = static_cast<int>(n) * height;
        // Row n spans from x 1 to kWidth - 1 and from n × height to (n + 1) × height; at scale 1,
        // row 2 covers y 44 to 66.
        rows_.push_back({ScaledLength(1, s), top, ScaledLength(kWidth - 1, s), top + height});
    }
    // If an image fails to load it stays null, and DrawItems then paints a plain fill instead.
    normal_ = DecodeImageFile(Skin("skins/menu_nr.png"));
    hovered_ = DecodeImageFile(Skin("skins/menu_ov.png"));
}

void CMacroMenuPopup::DrawWindow(QPainter& dc, const UiRect& client)
{
    FillSolid(dc, client, 0x000000);
    DrawItems(dc, client);
}

void CMacroMenuPopup::DrawItems(QPainter& dc, const UiRect&)
{
    for (std::size_t n = 0; n < rows_.size(); ++n) {
        const UiRect& row = rows_[n];
        // hover_ is -1 when the pointer is over no row, so no row matches and all rows draw in the
        // normal look.
        const bool hover = static_cast<int>(n) == hover_;
        const QImage& look = hover ? hovered_ : normal_;
        if (look.isNull())
            FillSolid(dc, row, hover ? 0xDEA035 : 0x2B2B2B);
        else
            DrawImageOver(dc, look, row);
        // The item's text sits kTextMargin in from the row's left edge, on one line, centred
        // vertically.
        DrawSkinText(dc, PopupFont, items_[n].second,
                     {row.left + ScaledLength(kTextMargin, UiScale), row.top, row.right, row.bottom}, kTextWhite,
                     kTextLeft | kTextVCenter | kTextSingleLine);
    }
}

int CMacroMenuPopup::RowAt(int x, int y) const
{
    // The first row containing the point wins; -1 means the point lies outside every row.
    for (std::size_t n = 0; n < rows_.size(); ++n)
        if (rows_[n].Contains(x, y))
            return static_cast<int>(n);
    return -1;
}

bool CMacroMenuPopup::OnMouseMove(int x, int y)
{
    const int before = hover_;
    hover_ = RowAt(x, y);
    // True only when the hovered row changed, so a repaint is needed only then.
    return hover_ != before;
}

bool CMacroMenuPopup::OnLButtonUp(int x, int y)
{
    const int row = RowAt(x, y);
    // A release outside every row sends nothing.
    if (row < 0)
        return false;
    // The id is reported less one: id 1 goes out as wParam 0.
    SendToParent(choiceMessage_, static_cast<WParam>(items_[static_cast<std::size_t>(row)].first - 1), 0);
    return true;
}

} // namespace vexmo
