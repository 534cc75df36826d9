// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The two menus of the macro manager: the tree's right-click menu (kind 15) and the insert menu
// of the combo button 2035 (kind 14), each reporting its choices with the message its owner
// names. Each row is an item id with its text; a choice reports the item's code (id - 1) as
// wParam.

#include "ui/wnd_popup.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace vexmo {

inline constexpr int kInsertMenuKind = 14;
inline constexpr int kTreeMenuKind = 15;

class CMacroMenuPopup : public CWndPopup {
    Q_OBJECT
public:
    using Item = std::pair<int, QString>; // id 1.., text

    CMacroMenuPopup(int kind, std::uint32_t choiceMessage, std::vector<Item> items);

    // The window size the rows need at the current UiScale.
    static QSize SizeFor(std::size_t rows);

    void InitUI() override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;
    void DrawItems(QPainter& dc, const UiRect& client) override;
    bool OnMouseMove(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;

    int HoverRow() const { return hover_; }
    const std::vector<Item>& Items() const { return items_; }

private:
    int RowAt(int x, int y) const;

    std::uint32_t choiceMessage_;
    std::vector<Item> items_;
    std::vector<UiRect> rows_;
    int hover_ = -1;
    QImage normal_;
    QImage hovered_;
};

} // namespace vexmo
