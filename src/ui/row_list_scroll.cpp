// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/row_list_scroll.h"

#include "ui/dlg_base.h"

#include <algorithm>

namespace vexmo {

namespace {

// The largest first row that still fills the view.
int LastFirstRow(const CRowListBase& list)
{
    // For example, 25 rows with 7 visible give 18; a list that fits gives 0.
    return std::max(0, list.RowCount() - list.VisibleRowCount);
}

// This clamps the target and always updates the bar, but repaints the list through its parent only
// when the first row really changed.
bool MoveTo(CRowListBase& list, CVScrollBar& bar, int first)
{
    const int before = list.FirstRow;
    list.FirstRow = std::clamp(first, 0, LastFirstRow(list));
    // The bar is synced before the unchanged check, so it also picks up a row count that changed
    // since the last sync.
    SyncScrollBar(list, bar);
    if (list.FirstRow == before)
        return false;
    if (list.Parent)
        list.Parent->InvalidateRect(list.Rect);
    return true;
}

} // namespace

void SyncScrollBar(const CRowListBase& list, CVScrollBar& bar)
{
    bar.SetScrollInfo(list.FirstRow, list.VisibleRowCount, list.RowCount());
}

bool ScrollListByPart(CRowListBase& list, CVScrollBar& bar, WParam part)
{
    const int position = list.FirstRow;
    const int page = list.VisibleRowCount;
    const int last = LastFirstRow(list);
    switch (part) {
    case kScrollPartUpArrow:
        // At the top end the guard returns false without touching the bar or the list.
        return position >= 1 && MoveTo(list, bar, position - 1);
    case kScrollPartDownArrow:
        return position < last && MoveTo(list, bar, position + 1);
    case kScrollPartAboveThumb:
        // A page move goes one row short of a full page so that one row stays in view. With 7
        // visible rows, first row 10 moves to 4.
        return position >= 1 && MoveTo(list, bar, std::max(0, position - page + 1));
    case kScrollPartBelowThumb:
        return position < last && MoveTo(list, bar, std::min(last, position + page - 1));
    default:
        return false;
    }
}

bool ScrollListToBar(CRowListBase& list, CVScrollBar& bar)
{
    const int before = list.FirstRow;
    // The bar's position is clamped again because the bar may hold numbers from an older row
    // count; the bar itself is not rewritten here.
    list.FirstRow = std::clamp(bar.ScrollPos, 0, LastFirstRow(list));
    if (list.FirstRow == before)
        return false;
    if (list.Parent)
        list.Parent->InvalidateRect(list.Rect);
    return true;
}

bool ScrollListByWheel(CRowListBase& list, CVScrollBar& bar, int delta)
{
    // A list whose rows all fit ignores the wheel.
    if (list.RowCount() <= list.VisibleRowCount)
        return false;
    if (delta > 0)
        return list.FirstRow > 0 && MoveTo(list, bar, list.FirstRow - 1);
    // A zero or negative delta scrolls down one row.
    return list.FirstRow < LastFirstRow(list) && MoveTo(list, bar, list.FirstRow + 1);
}

void ScrollListToEnd(CRowListBase& list, CVScrollBar& bar)
{
    // For example, 25 rows with 7 visible make row 18 the first row, so row 24 is the last one
    // shown.
    if (list.RowCount() > list.VisibleRowCount)
        MoveTo(list, bar, list.RowCount() - list.VisibleRowCount);
    else
        SyncScrollBar(list, bar);
}

} // namespace vexmo
