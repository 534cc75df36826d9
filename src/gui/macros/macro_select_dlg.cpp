// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/macros/macro_select_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/macro_capacity.h"
#include "gui/macros/macro_list_views.h"
#include "gui/window_messages.h"
#include "macros/macro_model.h"
#include "ui/notice.h"
#include "ui/dialog_keys.h"
#include "ui/image_button.h"
#include "ui/row_list_scroll.h"
#include "ui/static_controls.h"
#include "ui/vscroll_bar.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace vexmo {

namespace {

// Design size of the dialog, scaled by UiScale in the constructor.
constexpr int kWidth = 528;
constexpr int kHeight = 365;
constexpr int kTextSelectMacro = 234;
constexpr int kTextTooLongForMouse = 472;
constexpr ColourRef kTreeFrame = 0x949494;

QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

} // namespace

// Uses the main library and the global selection.
CMacroSelectDlg::CMacroSelectDlg(QWidget* owner) : CMacroSelectDlg(MainMacroLibrary, CurrentMacroSelection, owner) {}

CMacroSelectDlg::CMacroSelectDlg(MacroLibrary& library, MacroLocation& selection, QWidget* owner)
    : CDlgBase(kTemplateAuxDialog, owner), library_(library), selection_(selection)
{
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));
    OnMessageNumber(kCloseId, [this](WParam, LParam code) {
        if (code == NotifyClick) {
            // The close button releases the control images before ending with kIdCancel.
            ReleaseControlImages();
            done(kIdCancel);
        }
        return LResult(0);
    });
    OnMessageNumber(kChooseId, [this](WParam, LParam code) {
        if (code == NotifyClick)
            Choose();
        return LResult(0);
    });
    OnMessageNumber(kTreeId, [this](WParam, LParam code) {
        // A click or right click in the tree realigns its first row, resyncs the bar and repaints
        // only the tree. A double click does the same but repaints the whole client area.
        if (code == NotifyClick || code == NotifyRightClick) {
            AfterTreeSelection();
        } else if (code == NotifyDblClick) {
            tree_->AdjustFirstRow();
            SyncScrollBar(*tree_, *bar_);
            InvalidateClient();
        }
        return LResult(0);
    });
    OnMessageNumber(kScrollId, [this](WParam part, LParam code) {
        // wParam is the part of the bar that was pressed. NotifyValue means the bar moved, so the
        // list follows the bar's position.
        if (code == NotifyPress)
            ScrollListByPart(*tree_, *bar_, part);
        else if (code == NotifyValue)
            ScrollListToBar(*tree_, *bar_);
        return LResult(0);
    });
}

bool CMacroSelectDlg::OnInitDialog()
{
    // Each opening starts with every folder collapsed and nothing selected, so Choose refuses
    // until the user picks an item.
    library_.CollapseAllFolders();
    selection_ = MacroLocation::None();
    return CDlgBase::OnInitDialog();
}

void CMacroSelectDlg::OnMouseMove(std::uint32_t flags, const QPoint& point)
{
    // The base handler runs first. The bar is called directly only for points outside its own
    // rect, and it is repainted only when it reports a change.
    CDlgBase::OnMouseMove(flags, point);
    if (bar_ && bar_->Dragging() && !bar_->Rect.Contains(point) && bar_->OnMouseMove(flags, point))
        InvalidateRect(bar_->Rect);
}

void CMacroSelectDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    AddControl(0, std::make_unique<CStaticText>(this, kTitleId, UiRect::Scaled(24, 35, 100, 17, s),
                                                QString::fromStdU16String(LanguageTexts[191])));
    auto* close = AddControl(0, std::make_unique<CImageButton>(this, kCloseId, UiRect::Scaled(505, 3, 15, 15, s),
                                                               QString()));
    close->LoadNormalImage(Skin("skins/exit_nr.png"));
    close->LoadHoverImage(Skin("skins/exit_ov.png"));
    auto* choose = AddControl(0, std::make_unique<CImageButton>(this, kChooseId, UiRect::Scaled(232, 333, 65, 23, s),
                                                                QString::fromStdU16String(LanguageTexts[4]),
                                                                kTextCenter));
    choose->LoadNormalImage(Skin("skins/button2_nr.png"));
    choose->LoadHoverImage(Skin("skins/button2_ov.png"));
    // The tree gets the same library and selection references, so Choose reads whatever the tree
    // selected.
    tree_ = AddControl(0, std::make_unique<CEditShowList>(this, UiRect::Scaled(25, 54, 463, 269, s), library_,
                                                          selection_));
    tree_->LoadFolderImages(Skin("skins/foldr_open.png"), Skin("skins/foldr_close.png"));
    bar_ = AddControl(0, std::make_unique<CVScrollBar>(this, kScrollId, UiRect::Scaled(489, 53, 18, 271, s)));
    bar_->LoadArrows();
    // Synced only after both the tree and the bar exist, so the bar matches the tree's starting
    // rows.
    SyncScrollBar(*tree_, *bar_);
}

void CMacroSelectDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_Macro_Manager.bmp"));
    // This fill is one unit larger than the tree on every side: the tree spans 25..488 and the
    // fill 24..489. That leaves a one-unit frame around the tree.
    FillSolid(dc, UiRect::Scaled(24, 53, 465, 271, UiScale), kTreeFrame);
    DrawControls(dc, client);
}

void CMacroSelectDlg::AfterTreeSelection()
{
    tree_->AdjustFirstRow();
    SyncScrollBar(*tree_, *bar_);
    InvalidateRect(tree_->Rect);
}

void CMacroSelectDlg::ShowNotice(int textIndex)
{
    // An injected Notice sink takes precedence. The namespace qualifier reaches the free function
    // that this member's name hides.
    if (Notice)
        Notice(this, textIndex);
    else
        vexmo::ShowNotice(ModalRunner{}, textIndex, this);
}

void CMacroSelectDlg::Choose()
{
    // With no selection, or a folder selected, ItemAt gives no macro and the dialog stays open
    // with a notice.
    const MacroItem* item = library_.ItemAt(selection_);
    if (!item || !item->IsMacro()) {
        ShowNotice(kTextSelectMacro);
        return;
    }
    // A macro of an earlier version's library can be longer than the mouse takes; the button
    // keeps what it had rather than get a macro that could never reach the mouse whole.
    if (!MacroFitsMouse(*item->key)) {
        ShowNotice(kTextTooLongForMouse);
        return;
    }
    // Without a parent no message goes out, but the dialog still ends with kIdOk.
    if (parentWidget())
        SendMessage(parentWidget(), kMsgMacroChoiceResult, kChooseId, 0);
    ReleaseControlImages();
    done(kIdOk);
}

void CMacroSelectDlg::OnWheel(int delta, const QPoint& point)
{
    // The wheel scrolls only while the pointer is over the tree.
    if (tree_ && tree_->Rect.Contains(point))
        ScrollListByWheel(*tree_, *bar_, delta);
}

void CMacroSelectDlg::wheelEvent(QWheelEvent* event)
{
    // Only the vertical wheel delta is used. The event is always accepted, even when nothing
    // scrolls, so it does not pass on to the parent.
    OnWheel(event->angleDelta().y(), event->position().toPoint());
    event->accept();
}

void CMacroSelectDlg::keyPressEvent(QKeyEvent* event)
{
    if (DialogKeyResult(*event) != 0)
        return; // Enter and Escape do not end it
    // Every key other than Enter and Escape goes to the base dialog.
    CDlgBase::keyPressEvent(event);
}

void CMacroSelectDlg::reject()
{
    // The window's own close request ends with kIdCancel.
    done(kIdCancel);
}

} // namespace vexmo
