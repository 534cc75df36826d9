// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The two profile pop-ups of the main window: the profile list opened by button 3502 (a caption
// row, the shown profiles, an add row) and the action menu opened by a right click on a profile
// (import, export, rename, remove). Rows are drawn as the function lists draw theirs.

#include "ui/wnd_popup.h"

#include <QImage>
#include <QString>

#include "gui/window_messages.h"

#include <cstdint>
#include <vector>

namespace vexmo {

// Row ids of the profile list: 1 the caption, 2..6 list positions 0..4, 7 add.
inline constexpr int kProfileListCaptionRow = 1;
inline constexpr int kProfileListFirstRow = 2;
inline constexpr int kProfileListAddRow = 7;

// Pop-up kinds (their deactivation messages are 1126 and 1165).
inline constexpr int kPopupKindProfileList = 7;
inline constexpr int kPopupKindProfileMenu = 13;

class CProfileRowsPopup : public CWndPopup {
    Q_OBJECT
public:
    struct Row {
        int id = 0;
        QString text;
        bool selectable = true;
    };

    CProfileRowsPopup(int kind, std::vector<Row> rows);

    // 162 × (22 per row + 1), times UiScale.
    static QSize ListSize(std::size_t rowCount);
    QSize ListSize() const { return ListSize(rows_.size()); }
    const std::vector<Row>& Rows() const { return rows_; }
    // Client rectangle of the row with this id; empty when there is none (valid after InitUI).
    UiRect RowRect(int rowId) const;
    // The id of the selectable row at a client point; 0 for none.
    int RowAt(int x, int y) const;

    void InitUI() override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;
    void DrawItems(QPainter& dc, const UiRect& client) override;
    bool OnMouseMove(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnRButtonUp(int x, int y) override;

    // Id of the hovered row; 0 for none.
    int HoverRow = 0;

protected:
    // A row was clicked (right: with the right button).
    virtual void Choose(int rowId, bool right) = 0;

private:
    std::vector<Row> rows_;
    std::vector<UiRect> rects_;
    QImage rowNormal_;
    QImage rowHover_;
};

// Reports message 1125 to the parent: wParam the event (2 click, 11 right click, the latter not
// on the add row), lParam the row id.
class CComboProfilePopup : public CProfileRowsPopup {
    Q_OBJECT
public:
    // `names`: the shown profiles in list order (at most five).
    explicit CComboProfilePopup(const std::vector<QString>& names);

protected:
    void Choose(int rowId, bool right) override;
};

// Reports message 1164 to the parent: wParam = PopupParam (the profile button's id), lParam the
// action code 0..3 (import, export, rename, remove).
class CProfileRKeyPopup : public CProfileRowsPopup {
    Q_OBJECT
public:
    CProfileRKeyPopup();

protected:
    void Choose(int rowId, bool right) override;
};

} // namespace vexmo
