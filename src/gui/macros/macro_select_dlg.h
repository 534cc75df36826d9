// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The dialog in which the user picks a library macro for a mouse button: the library tree with
// its scroll bar and a choose button. Choosing tells the owner with kMsgMacroChoiceResult
// (wParam 2010); the owner reads CurrentMacroSelection itself. A folder, or a macro longer than
// the mouse takes, is not chosen: a notice says why and the dialog stays.

#include "gui/macros/macro_value_dialogs.h"
#include "macros/macro_library.h"
#include "ui/dlg_base.h"

#include <cstdint>

namespace vexmo {

class CEditShowList;
class CVScrollBar;

class CMacroSelectDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCloseId = 2004;
    static constexpr std::uint32_t kChooseId = 2010;
    static constexpr std::uint32_t kTitleId = 2025;
    static constexpr std::uint32_t kTreeId = 2015;
    static constexpr std::uint32_t kScrollId = 2021;

    // Shows `library` (the main library) and selects into `selection` (CurrentMacroSelection).
    explicit CMacroSelectDlg(QWidget* owner = nullptr);
    CMacroSelectDlg(MacroLibrary& library, MacroLocation& selection, QWidget* owner = nullptr);

    bool OnInitDialog() override;
    // A scroll thumb being dragged keeps following the pointer outside its bar.
    void OnMouseMove(std::uint32_t flags, const QPoint& point) override;
    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;

    CEditShowList* Tree() const { return tree_; }
    CVScrollBar* ScrollBar() const { return bar_; }
    // One wheel step over the tree (positive: up); what the wheel event does.
    void OnWheel(int delta, const QPoint& point);

    NoticeSink Notice;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ShowNotice(int textIndex);
    void Choose();
    void AfterTreeSelection();

    MacroLibrary& library_;
    MacroLocation& selection_;
    CEditShowList* tree_ = nullptr;
    CVScrollBar* bar_ = nullptr;
};

} // namespace vexmo
