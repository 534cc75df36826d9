// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A list of rows of a fixed height drawn from a first visible row, with a selected row; scrolling
// is left to its owner, which pairs it with a CVScrollBar (row_list_scroll.h).

#include "ui/control_base.h"

#include <cstdint>

namespace vexmo {

// The point of a right click, handed to the owner by address as the notification's wParam.
struct ClickPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// What both lists share: rows of 20 × UiScale pixels, the first visible row and the selection.
class CRowListBase : public CControlBase {
public:
    CRowListBase(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title, bool visible,
                 bool shown, bool disabled);

    // Rows the data has now.
    virtual int RowCount() const = 0;
    // Row height in pixels.
    int RowHeight() const;
    // The row of the view (0 = the first visible) under a client y; may lie past the data.
    int ViewRowAt(int y) const;

    bool OnMouseMove(std::uint32_t flags, const QPoint& point) override;
    bool OnLButtonUp(std::uint32_t flags, const QPoint& point) override;

    int SelectedRow = -1;
    int FirstRow = 0;
    // Rows that fit, counting a last row that shows at least half: fixed at construction.
    const int VisibleRowCount;

protected:
    // Fills the list's background and, for the selected row, the row rectangle.
    void FillRow(QPainter& dc, const UiRect& row, bool selected) const;
    void DrawRowText(QPainter& dc, const QString& text, const UiRect& row) const;
    // The list's background, under every row.
    void FillBackground(QPainter& dc) const;
};

} // namespace vexmo
