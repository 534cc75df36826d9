// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/profiles/profile_popups.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "gui/window_messages.h"
#include "ui/image_loading.h"
#include "ui/skin_paint.h"

namespace vexmo {

namespace {

// Rows run from 1 to 161 inside the 162-pixel width, so one column of the background stays
// uncovered on each side.
constexpr int kListWidth = 162;
constexpr int kRowLeft = 1;
constexpr int kRowRight = 161;
// Each row is 22 design pixels high, and ListSize adds one more pixel below the last row.
constexpr int kRowHeight = 22;
// Text inset from the row's sides, in client pixels.
constexpr int kTextInset = 2;
// The four action texts are consecutive language entries starting here, one for each action code
// 0..3.
constexpr int kFirstActionText = 90;

QString Text(int index)
{
    return QString::fromStdU16String(LanguageTexts[index]);
}

// The caption row gets id 1 and cannot be selected. At most five names get ids 2..6, and the add
// row is always id 7. For example, three names give ids 1, 2, 3, 4, 7, which is a five-row list.
std::vector<CProfileRowsPopup::Row> ListRows(const std::vector<QString>& names)
{
    std::vector<CProfileRowsPopup::Row> rows{{kProfileListCaptionRow, Text(10), false}};
    // Only the shown profiles get a row; an empty position would be a row that does nothing.
    for (std::size_t k = 0; k < names.size() && k < 5; ++k)
        rows.push_back({kProfileListFirstRow + static_cast<int>(k), names[k], true});
    rows.push_back({kProfileListAddRow, Text(200), true});
    return rows;
}

// Ids start at 1 because RowAt uses 0 for no row. CProfileRKeyPopup::Choose subtracts one to turn
// the id back into action code 0..3.
std::vector<CProfileRowsPopup::Row> ActionRows()
{
    std::vector<CProfileRowsPopup::Row> rows;
    for (int code = 0; code < 4; ++code)
        rows.push_back({code + 1, Text(kFirstActionText + code), true});
    return rows;
}

} // namespace

CProfileRowsPopup::CProfileRowsPopup(int kind, std::vector<Row> rows) : rows_(std::move(rows))
{
    PopupKind = kind;
    const QString skins = QString::fromStdU16String(ModuleFolder) + QStringLiteral("skins/");
    rowNormal_ = DecodeImageFile(skins + QStringLiteral("menu_nr.png"));
    rowHover_ = DecodeImageFile(skins + QStringLiteral("menu_ov.png"));
}

// Example: five rows give 162 × (5·22 + 1) = 162 × 111 design pixels, before scaling.
QSize CProfileRowsPopup::ListSize(std::size_t rowCount)
{
    return {ScaledLength(kListWidth, UiScale), ScaledLength(static_cast<int>(rowCount) * kRowHeight + 1, UiScale)};
}

// Rows and rectangles share an index, and the loop stops at the shorter vector. Before InitUI
// there are no rectangles, so every id gives the empty rectangle.
UiRect CProfileRowsPopup::RowRect(int rowId) const
{
    for (std::size_t i = 0; i < rows_.size() && i < rects_.size(); ++i) {
        if (rows_[i].id == rowId)
            return rects_[i];
    }
    return {};
}

// The caption is skipped, so a point over it gives 0, the same as a point outside every row.
int CProfileRowsPopup::RowAt(int x, int y) const
{
    for (std::size_t i = 0; i < rows_.size() && i < rects_.size(); ++i) {
        if (rows_[i].selectable && rects_[i].Contains(x, y))
            return rows_[i].id;
    }
    return 0;
}

// Row i covers design y i·22 to i·22+22. For example, the third row covers 44..66, and each edge
// is scaled on its own.
void CProfileRowsPopup::InitUI()
{
    const float s = UiScale;
    rects_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int top = static_cast<int>(i) * kRowHeight;
        rects_.push_back({ScaledLength(kRowLeft, s), ScaledLength(top, s), ScaledLength(kRowRight, s),
                          ScaledLength(top + kRowHeight, s)});
    }
}

void CProfileRowsPopup::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawImageOver(dc, BackgroundImage, client);
    DrawItems(dc, client);
}

void CProfileRowsPopup::DrawItems(QPainter& dc, const UiRect&)
{
    for (std::size_t i = 0; i < rows_.size() && i < rects_.size(); ++i) {
        const Row& row = rows_[i];
        const UiRect& rect = rects_[i];
        // Only a selectable row can look hovered, so the caption always keeps the normal image and
        // grey text.
        const bool hovered = row.selectable && row.id == HoverRow;
        DrawImageOver(dc, hovered ? rowHover_ : rowNormal_, rect);
        // The 2-pixel inset is added to edges that are already scaled, so the inset itself is not
        // scaled.
        DrawSkinText(dc, PopupFont, row.text, {rect.left + kTextInset, rect.top, rect.right - kTextInset, rect.bottom},
                     hovered ? kTextWhite : kTextGrey, kTextCenter | kTextSingleLine | kTextVCenter | kTextWordEllipsis);
    }
}

// Returns true only when the hovered id changes, including changes to or from 0.
bool CProfileRowsPopup::OnMouseMove(int x, int y)
{
    const int hover = RowAt(x, y);
    if (hover == HoverRow)
        return false;
    HoverRow = hover;
    return true;
}

bool CProfileRowsPopup::OnLButtonUp(int x, int y)
{
    // A 0 id means the button was released outside any selectable row, so nothing is chosen. The
    // method returns false either way.
    if (const int row = RowAt(x, y))
        Choose(row, false);
    return false;
}

bool CProfileRowsPopup::OnRButtonUp(int x, int y)
{
    if (const int row = RowAt(x, y))
        Choose(row, true);
    return false;
}

CComboProfilePopup::CComboProfilePopup(const std::vector<QString>& names)
    : CProfileRowsPopup(kPopupKindProfileList, ListRows(names))
{
}

// A right click on the add row is dropped. Any other row goes to the parent, with the click kind
// as wParam and the row id as lParam.
void CComboProfilePopup::Choose(int rowId, bool right)
{
    if (right && rowId == kProfileListAddRow)
        return;
    SendToParent(kMsgProfileList, static_cast<WParam>(right ? NotifyRightClick : NotifyClick), rowId);
}

CProfileRKeyPopup::CProfileRKeyPopup() : CProfileRowsPopup(kPopupKindProfileMenu, ActionRows()) {}

// A right click does nothing. A left click sends PopupParam and turns ids 1..4 into action codes
// 0..3.
void CProfileRKeyPopup::Choose(int rowId, bool right)
{
    if (right)
        return;
    SendToParent(kMsgProfileMenu, static_cast<WParam>(PopupParam), rowId - 1);
}

} // namespace vexmo
