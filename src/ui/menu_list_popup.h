// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A drop-down list of text rows on the pop-up base: rows from the top, each drawn with the menu
// images (the sub-list images for rows that open another list) and its text centred, separators
// as a thin line; the row under the mouse is highlighted. Subclasses say what entering and
// choosing a row does.
//
// Besides losing activation, a press on another window of the program and the program losing the
// focus also count as "clicked elsewhere": on desktops that do not hand the new list the focus
// (or take it back at once) the list would otherwise stay open. Once the opener has dismissed the
// list (it is about to close) it reports nothing more, so a late report can never close the
// opener's next list.

#include "ui/wnd_popup.h"

#include <QImage>
#include <QString>

#include <vector>

namespace vexmo {

struct MenuRow {
    int Id = 0; // 1-based
    QString Text;
    bool Separator = false;
    bool SubList = false;
    UiRect Rect; // client coordinates, set when the list is laid out
};

// The four row images, loaded once per skins folder and shared by every list.
struct MenuImages {
    QImage Normal;
    QImage Hover;
    QImage SubNormal;
    QImage SubHover;

    // "menu_nr.png", "menu_ov.png", "menusub_nr.png", "menusub_ov.png" of `skinsFolder` (ending in
    // '/'); missing files leave their images empty and the rows are drawn without them.
    static const MenuImages& For(const QString& skinsFolder);
};

class CMenuListPopup : public CWndPopup {
    Q_OBJECT
public:
    CMenuListPopup(int popupKind, const MenuImages& images);
    ~CMenuListPopup() override;

    void AddRow(int id, const QString& text, bool subList = false);
    void AddSeparator(int id);
    const std::vector<MenuRow>& Rows() const { return rows_; }

    // The list's size for the current UiScale: 162 wide, as high as its rows plus one.
    QSize ListSize() const;
    // Index of the row (not a separator) at a client point; -1 for none.
    int RowAt(int x, int y) const;
    // Index of the highlighted row; -1 for none.
    int HoverRow() const { return hoverRow_; }

    // The opener is closing the list: no more deactivation reports from it.
    void Dismiss() { dismissed_ = true; }
    bool Dismissed() const { return dismissed_; }

    // Lays out the rows and gives the window the list's size (the pop-up's creation runs it).
    void InitUI() override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;
    void DrawItems(QPainter& dc, const UiRect& client) override;
    bool OnMouseMove(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;

protected:
    // The mouse entered row `index`.
    virtual void OnRowEntered(int index);
    // The left button was released over row `index`.
    virtual void OnRowChosen(int index);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The deactivation report, once per cause, never after Dismiss.
    void ReportClickedElsewhere();

    std::vector<MenuRow> rows_;
    const MenuImages& images_;
    int hoverRow_ = -1;
    bool dismissed_ = false;
    // The press last seen by the event filter (Qt hands one press to several receivers).
    ulong lastPressTime_ = 0;
    const QEvent* lastPress_ = nullptr;
};

} // namespace vexmo
