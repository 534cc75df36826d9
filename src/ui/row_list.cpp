// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/row_list.h"

#include "core/process_values.h"
#include "ui/skin_paint.h"

#include <algorithm>

namespace vexmo {

namespace {

// Row height in design pixels, multiplied by UiScale wherever it is used.
constexpr int kRowHeight = 20;
constexpr ColourRef kListBackground = 0x4B4B4B;
constexpr ColourRef kSelectedRow = 0xDEA035;
constexpr unsigned kRowTextFlags = kTextLeft | kTextVCenter | kTextSingleLine | kTextWordEllipsis;

int RowsThatFit(const UiRect& rect)
{
    const float s = UiScale;
    // Half a row (10 design pixels) is added before dividing, and the result is truncated. For
    // example, at scale 1 a 130-pixel list gives (130 + 10) / 20 = 7 rows, and a 129-pixel list
    // gives 6.
    return static_cast<int>((static_cast<float>(rect.Height()) + 10.0f * s) / (kRowHeight * s));
}

} // namespace

CRowListBase::CRowListBase(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title,
                           bool visible, bool shown, bool disabled)
    : CControlBase(parent, id, rect, title, visible, shown, disabled, true), VisibleRowCount(RowsThatFit(rect))
{
}

int CRowListBase::RowHeight() const
{
    // At least 1, so ViewRowAt never divides by zero at tiny scales.
    return std::max(1, ScaledLength(kRowHeight, UiScale));
}

int CRowListBase::ViewRowAt(int y) const
{
    // Integer division truncates toward zero, so a y less than one row above the top still gives
    // row 0; add FirstRow to get a data row.
    return (y - Rect.top) / RowHeight();
}

bool CRowListBase::OnMouseMove(std::uint32_t, const QPoint& point)
{
    return StandardMouseMove(point);
}

bool CRowListBase::OnLButtonUp(std::uint32_t, const QPoint& point)
{
    if (Disabled)
        return false;
    const int before = ButtonState;
    // A release inside reports a click; working out the row under the point is left to the
    // dialog's handler.
    if (Rect.Contains(point)) {
        ButtonState = kStateHover;
        Notify(NotifyClick);
    } else {
        ButtonState = kStateNormal;
    }
    return ButtonState != before;
}

void CRowListBase::FillRow(QPainter& dc, const UiRect& row, bool selected) const
{
    // An unselected row draws nothing and leaves FillBackground's colour showing.
    if (selected)
        FillSolid(dc, row, kSelectedRow);
}

void CRowListBase::DrawRowText(QPainter& dc, const QString& text, const UiRect& row) const
{
    DrawSkinText(dc, Font(), text, row, kTextWhite, kRowTextFlags);
}

void CRowListBase::FillBackground(QPainter& dc) const
{
    FillSolid(dc, Rect, kListBackground);
}

} // namespace vexmo
