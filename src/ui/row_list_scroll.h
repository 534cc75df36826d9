// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Keeping a row list and its scroll bar in step. The owner dialog routes the bar's
// notifications and the mouse wheel here; the list's first visible row and the bar's position
// always move together. Page and total come from the list itself (its visible rows and the rows
// its data has now), never from what the bar last stored: a bar told "no rows" keeps its old
// numbers, and scrolling by them would move an empty list.

#include "ui/row_list.h"
#include "ui/vscroll_bar.h"

namespace vexmo {

// Shows the list's first row, page and total on the bar.
void SyncScrollBar(const CRowListBase& list, CVScrollBar& bar);

// A press on the bar (`part` as the bar reports it): arrows move one row, the track above or
// below the thumb one page less a row. The list takes the new first row and is repainted.
// Returns whether the first row changed.
bool ScrollListByPart(CRowListBase& list, CVScrollBar& bar, WParam part);

// The thumb was dragged: the list follows the bar's position (kept within the rows).
bool ScrollListToBar(CRowListBase& list, CVScrollBar& bar);

// One wheel step (positive delta: up) over the list.
bool ScrollListByWheel(CRowListBase& list, CVScrollBar& bar, int delta);

// After actions were added at the end: the last row becomes the last visible one when the rows
// no longer fit.
void ScrollListToEnd(CRowListBase& list, CVScrollBar& bar);

} // namespace vexmo
