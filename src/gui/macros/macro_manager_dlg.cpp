// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/macros/macro_manager_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "gui/macros/macro_list_views.h"
#include "gui/macros/macro_menu_popup.h"
#include "macros/macro_library_file.h"
#include "macros/macro_model.h"
#include "ui/attention_dlg.h"
#include "ui/check_button.h"
#include "ui/combo_button.h"
#include "ui/dialog_keys.h"
#include "ui/image_button.h"
#include "ui/radio_button.h"
#include "ui/row_list_scroll.h"
#include "ui/static_controls.h"
#include "ui/vscroll_bar.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace vexmo {

namespace {

// Design size of the window in unscaled pixels; the constructor scales it by UiScale.
constexpr int kWidth = 528;
constexpr int kHeight = 365;
// Colour of the one-pixel frame that DrawWindow fills behind each list.
constexpr ColourRef kListFrame = 0x949494;

// Language texts.
constexpr int kTextOnlyDigits = 175;
constexpr int kTextConfirmDelete = 232;
constexpr int kTextNothingToDelete = 233;
constexpr int kTextSelectMacro = 234;
constexpr int kTextRecordLimit = 470;
constexpr int kTextInsertNoMacro = 236;
constexpr int kTextInsertLimit = 471;
constexpr int kTextActionLimit = 301;
constexpr int kTextNameExists = 241;
constexpr int kTextEmptyName = 242;
constexpr int kTextInUse = 257;
constexpr int kTextNothingToImport = 258;
constexpr int kTextNotWritten = 259;
// Asked by Cancel only when the library differs from the checkpoint taken on opening.
constexpr int kTextDiscardChanges = 480;

// Skin images are looked up under ModuleFolder, not the current directory.
QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

QString Text(int index)
{
    return QString::fromStdU16String(LanguageTexts[index]);
}

// Both the main Return key and the keypad Enter count.
bool IsEnterOrEscape(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Starts in the current directory, filtered to "<ext> file(*.<ext>)". In save mode the extension
// is appended to a name typed without one. Opening accepts only an existing file. Returns nullopt
// on cancel or with nothing selected, otherwise the first selected file.
std::optional<std::u16string> DesktopFileDialog(QWidget* owner, bool save, MacroFileKind kind, const QString& title,
                                                const QString& proposedName)
{
    const QString extension = QString::fromStdU16String(MacroFileExtension(kind));
    QFileDialog dialog(owner, title, QDir::currentPath());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("%1 file(*.%1)").arg(extension));
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdU16String();
}

} // namespace

// Each service left unset falls back to the program's globals, so the dialog can run with injected
// libraries, file choosers and modal runners.
CMacroManagerDlg::CMacroManagerDlg(MacroManagerServices services, QWidget* owner)
    : CDlgBase(kTemplateAuxDialog, owner), services_(std::move(services))
{
    if (!services_.Library)
        services_.Library = &MainMacroLibrary;
    if (!services_.Staging)
        services_.Staging = &StagingLibrary;
    if (!services_.Selection)
        services_.Selection = &CurrentMacroSelection;
    if (!services_.Loaded)
        services_.Loaded = &LoadedSelection;
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));

    // Wraps an action so that it runs only for a click notification; other notification codes from
    // the same id are ignored.
    auto onClick = [this](std::uint32_t id, std::function<void()> action) {
        OnMessageNumber(id, [action = std::move(action)](WParam, LParam code) {
            if (code == NotifyClick)
                action();
            return LResult(0);
        });
    };
    onClick(kCloseId, [this] { Close(); });
    onClick(kNewMacroId, [this] { NewItem(false); });
    onClick(kDeleteItemId, [this] { DeleteItem(); });
    onClick(kModifyActionId, [this] { ModifyAction(); });
    onClick(kDeleteActionId, [this] { DeleteAction(); });
    // Starts or stops by the record box's Checked state at the time of the notification.
    onClick(kRecordId, [this] {
        if (record_->Checked)
            StartRecording();
        else
            StopRecording();
    });
    // Each radio's handler captures its own id, which OnLoopRadio uses to decide on the count box.
    for (std::uint32_t id : {kLoopOnceId, kLoopHeldId, kLoopCountId})
        onClick(id, [this, id] { OnLoopRadio(id); });
    onClick(kOkId, [this] { Close(); });
    onClick(kCancelId, [this] { Cancel(); });
    OnMessageNumber(kTreeId, [this](WParam w, LParam code) {
        OnTree(code, w);
        return LResult(0);
    });
    OnMessageNumber(kActionListId, [this](WParam, LParam code) {
        if (code == NotifyDblClick)
            ModifyAction();
        return LResult(0);
    });
    // Scroll bars send the pressed part in wParam and the notification kind in lParam.
    OnMessageNumber(kTreeScrollId, [this](WParam part, LParam code) {
        OnScroll(*tree_, *treeBar_, code, part);
        return LResult(0);
    });
    OnMessageNumber(kActionScrollId, [this](WParam part, LParam code) {
        OnScroll(*actions_, *actionBar_, code, part);
        return LResult(0);
    });
    OnMessageNumber(kMsgInsertCombo, [this](WParam, LParam code) {
        if (code == NotifyClick)
            OpenInsertMenu();
        return LResult(0);
    });
    // The combo is released and the pop-up closed before anything else. The chosen work runs from
    // a zero-delay timer, after this handler returns, so any dialog it opens does not run inside
    // the pop-up's message. Codes above MoveDown are dropped.
    OnMessageNumber(kMsgInsertMenuChoice, [this](WParam code, LParam) {
        insert_->HeldOpen = false;
        InvalidateRect(insert_->Rect);
        ClosePopup(kInsertMenuSlot);
        if (code <= static_cast<WParam>(InsertCode::MoveDown)) {
            pendingInsert_ = static_cast<InsertCode>(code);
            QTimer::singleShot(0, this, [this] { RunPendingWork(); });
        }
        return LResult(0);
    });
    OnMessageNumber(kMsgInsertMenuClosed, [this](WParam, LParam) {
        insert_->HeldOpen = false;
        InvalidateRect(insert_->Rect);
        ClosePopup(kInsertMenuSlot);
        return LResult(0);
    });
    // Same deferral as the insert menu. Codes above ExportItems start nothing.
    OnMessageNumber(kMsgTreeMenuChoice, [this](WParam code, LParam) {
        ClosePopup(kTreeMenuSlot);
        if (code <= static_cast<WParam>(TreeCommand::ExportItems)) {
            pendingCommand_ = static_cast<TreeCommand>(code);
            QTimer::singleShot(0, this, [this] { RunPendingWork(); });
        }
        return LResult(0);
    });
    OnMessageNumber(kMsgTreeMenuClosed, [this](WParam, LParam) {
        ClosePopup(kTreeMenuSlot);
        InvalidateClient();
        return LResult(0);
    });
}

// Stops the key hook if it is still running, so no key reaches a destroyed dialog.
CMacroManagerDlg::~CMacroManagerDlg()
{
    Hook(false);
}

// Any recording or pending menu work from an earlier run is cleared. All folders start closed,
// with nothing selected. The checkpoint copies the library as it is now, and Cancel compares
// against it and restores from it.
bool CMacroManagerDlg::OnInitDialog()
{
    recorder_.Stop();
    pendingInsert_.reset();
    pendingCommand_.reset();
    Library().CollapseAllFolders();
    Selection() = MacroLocation::None();
    checkpoint_.emplace(Library());
    return CDlgBase::OnInitDialog();
}

// A drag on a scroll bar keeps following the mouse after the pointer leaves the bar. Moves inside
// the bar are left to the base class.
void CMacroManagerDlg::OnMouseMove(std::uint32_t flags, const QPoint& point)
{
    CDlgBase::OnMouseMove(flags, point);
    if (treeBar_ && treeBar_->Dragging() && !treeBar_->Rect.Contains(point) && treeBar_->OnMouseMove(flags, point))
        InvalidateRect(treeBar_->Rect);
    if (actionBar_ && actionBar_->Dragging() && !actionBar_->Rect.Contains(point) && actionBar_->OnMouseMove(flags, point))
        InvalidateRect(actionBar_->Rect);
}

void CMacroManagerDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    // Takes right and bottom edges and converts them to the width and height that UiRect::Scaled
    // expects.
    auto scaled = [s](int l, int t, int r, int b) { return UiRect::Scaled(l, t, r - l, b - t, s); };
    const struct {
        std::uint32_t id;
        UiRect rect;
        int text;
    } labels[] = {
        // The option labels end 8 short of the window's right edge: laid out wider, a longer
        // caption ran out of the window instead of being fitted to its box.
        {2025, scaled(24, 35, 124, 52), 191},   {2026, scaled(189, 35, 289, 52), 192},
        {2027, scaled(390, 84, 520, 102), 193}, {2028, scaled(390, 113, 520, 130), 194},
        {2029, scaled(390, 141, 520, 158), 195}, {2030, scaled(390, 169, 520, 186), 196},
        {2026, scaled(370, 230, 470, 247), 197},
    };
    for (const auto& label : labels)
        AddControl(0, std::make_unique<CStaticText>(this, label.id, label.rect, Text(label.text), kTextGrey));

    auto* close = AddControl(0, std::make_unique<CImageButton>(this, kCloseId, scaled(505, 3, 520, 18), QString()));
    close->LoadNormalImage(Skin("skins/exit_nr.png"));
    close->LoadHoverImage(Skin("skins/exit_ov.png"));

    // The record button shows one of two texts for its two states.
    record_ = AddControl(0, std::make_unique<CCheckButton>(this, kRecordId, scaled(370, 53, 460, 71), QString(),
                                                           kTextCenter));
    record_->SetTexts(Text(198), Text(199));
    record_->LoadNormalImage(Skin("skins/macro_record_nr.png"));
    record_->LoadPressedImage(Skin("skins/macro_record_dn.png"));
    recordDelays_ = AddControl(0, std::make_unique<CCheckButton>(this, kRecordDelaysId, scaled(370, 86, 381, 97),
                                                                 QString(), 0));
    recordDelays_->LoadNormalImage(Skin("skins/check_nr.png"));
    recordDelays_->LoadHoverImage(Skin("skins/check_ov.png"));
    recordDelays_->LoadPressedImage(Skin("skins/check_dn.png"));
    // Delays are recorded unless the user unticks this.
    recordDelays_->Checked = true;

    const std::pair<std::uint32_t, int> radios[] = {{kLoopOnceId, 113}, {kLoopHeldId, 141}, {kLoopCountId, 169}};
    for (const auto& [id, top] : radios) {
        auto* radio = AddControl(0, std::make_unique<CRadioButton>(this, id, scaled(368, top, 383, top + 15)));
        radio->LoadNormalImage(Skin("skins/radio_nr.png"));
        radio->LoadHoverImage(Skin("skins/radio_ov.png"));
        radio->LoadPressedImage(Skin("skins/radio_dn.png"));
    }

    // Only its click matters: it opens the insert menu under it.
    insert_ = AddControl(0, std::make_unique<CComboButton>(this, kMsgInsertCombo, kInsertComboId,
                                                           scaled(370, 250, 487, 264), QString(), 0, true, true,
                                                           false, QString()));
    insert_->LoadNormalImage(Skin("skins/combo3_nr.png"));
    insert_->LoadHoverImage(Skin("skins/combo3_ov.png"));

    // The tree writes straight into the dialog's Selection(), so Refresh can read the new location
    // after a tree notification.
    tree_ = AddControl(0, std::make_unique<CEditShowList>(this, scaled(25, 54, 168, 323), Library(), Selection()));
    tree_->LoadFolderImages(Skin("skins/foldr_open.png"), Skin("skins/foldr_close.png"));
    actions_ = AddControl(0, std::make_unique<CImageShowList>(this, kActionListId, scaled(190, 54, 333, 323)));
    actions_->LoadIcons(Skin("skins/macro_up.png"), Skin("skins/macro_down.png"), Skin("skins/macro_time.png"));
    // Each bar sits right of its list, one pixel taller at each end.
    treeBar_ = AddControl(0, std::make_unique<CVScrollBar>(this, kTreeScrollId, scaled(169, 53, 187, 324)));
    treeBar_->LoadArrows();
    actionBar_ = AddControl(0, std::make_unique<CVScrollBar>(this, kActionScrollId, scaled(334, 53, 352, 324)));
    actionBar_->LoadArrows();

    const std::tuple<std::uint32_t, int, int> buttons[] = {
        {kNewMacroId, 24, 200}, {kDeleteItemId, 104, 202}, {kModifyActionId, 189, 201},
        {kDeleteActionId, 269, 202}, {kOkId, 367, 203}, {kCancelId, 444, 204},
    };
    for (const auto& [id, left, text] : buttons) {
        auto* button = AddControl(0, std::make_unique<CImageButton>(this, id, scaled(left, 333, left + 65, 356),
                                                                    Text(text), kTextCenter));
        button->LoadNormalImage(Skin("skins/button2_nr.png"));
        button->LoadHoverImage(Skin("skins/button2_ov.png"));
    }

    // The repeat count is a real line edit. It is parented to the dialog, which deletes it with
    // itself.
    countBox_ = new QLineEdit(this);
    countBox_->setObjectName(QStringLiteral("repeatCount"));
    countBox_->setAlignment(Qt::AlignCenter);
    countBox_->setFrame(false);
    QFont font(QStringLiteral("Tahoma"));
    // Divides by DpiRatio because the point size is scaled by the device again; a ratio of 0 or
    // less counts as 1. For example, s 1.5 with DpiRatio 1.5 gives 10 points.
    font.setPointSizeF(10.0 * s / (DpiRatio > 0.0f ? DpiRatio : 1.0f));
    countBox_->setFont(font);
    countBox_->setStyleSheet(QStringLiteral("QLineEdit { color: #B4B4B4; background: #141414; }"));
    // countHome_ is the shown position. Hiding moves the box away from it, and CountBoxShown
    // compares against it.
    countHome_ = scaled(392, 190, 470, 210).ToQRect();
    countBox_->setGeometry(countHome_);
    countBox_->installEventFilter(this);
    connect(countBox_, &QLineEdit::textEdited, this, &CMacroManagerDlg::OnCountEdited);

    // Refresh must run first: it sets current_, which decides the count text and whether the box
    // shows. The box shows only for loop type 2.
    Refresh();
    countBox_->setText(current_ ? QString::number(current_->MacroKeyLoopNum) : QString());
    ShowCountBox(current_ && current_->MacroKeyLoopType == 2);
}

void CMacroManagerDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_Macro_Manager.bmp"));
    // Scaled takes width and height here. The rectangle 24..169 by 53..324 lies one pixel outside
    // the tree at 25..168 by 54..323, leaving a one-pixel frame. The second fill does the same for
    // the action list.
    FillSolid(dc, UiRect::Scaled(24, 53, 145, 271, UiScale), kListFrame);
    FillSolid(dc, UiRect::Scaled(189, 53, 145, 271, UiScale), kListFrame);
    DrawControls(dc, client);
}

// ---- services -----------------------------------------------------------------------------------

int CMacroManagerDlg::Run(QDialog& dialog)
{
    // A RunModal service replaces exec for every dialog the manager opens. Its return code is
    // taken as the dialog's result.
    return services_.RunModal ? services_.RunModal(dialog) : dialog.exec();
}

void CMacroManagerDlg::Notice(int textIndex)
{
    CAttentionDlg notice(QString(), Text(textIndex), this);
    Run(notice);
}

// Any result other than kIdOk, closing the question included, counts as no.
bool CMacroManagerDlg::Confirm(int textIndex)
{
    CAttentionDlg question(QString(), Text(textIndex), this);
    question.MakeQuestion();
    return Run(question) == kIdOk;
}

// The result is kept in lastSave_; nothing here reports a failure to the user.
void CMacroManagerDlg::Save()
{
    const bool saved = services_.SaveLibrary ? services_.SaveLibrary() : SaveMainMacroLibrary();
    lastSave_ = saved ? LibrarySave::Saved : LibrarySave::Failed;
}

// hookRunning_ follows the requested state even when no KeyHook service is set, so repeated calls
// stay no-ops. Stopping passes an empty callback.
void CMacroManagerDlg::Hook(bool run)
{
    if (run == hookRunning_)
        return;
    hookRunning_ = run;
    if (!services_.KeyHook)
        return;
    if (run)
        services_.KeyHook(this, [this](std::uintptr_t virtualKey, std::intptr_t param) {
            OnHookKey(static_cast<std::uint32_t>(virtualKey), static_cast<std::uint32_t>(param));
        });
    else
        services_.KeyHook(this, {});
}

// ---- state shown ----------------------------------------------------------------------------------

void CMacroManagerDlg::Refresh()
{
    // current_ is set only for a macro item; a folder or no selection shows no actions.
    MacroItem* item = Library().ItemAt(Selection());
    MacroKey* candidate = item && item->IsMacro() ? item->key.get() : nullptr;
    // The action list's scroll and selection are reset only when a different macro is shown, so a
    // refresh of the same macro keeps them.
    if (candidate != current_) {
        current_ = candidate;
        actions_->ShownMacro = current_;
        actions_->FirstRow = 0;
        actions_->SelectedRow = -1;
        InvalidateRect(actions_->Rect);
    }
    SyncScrollBar(*actions_, *actionBar_);
    SyncScrollBar(*tree_, *treeBar_);
    SetRadioStates();
}

void CMacroManagerDlg::SetRadioStates()
{
    // Only the loop bits of the shared radio mask are replaced; any other bits in it are kept.
    RadioGroupMask = (RadioGroupMask & ~kRadioLoopBits) | RadioBitsForLoop(current_);
    for (std::uint32_t id : {kLoopOnceId, kLoopHeldId, kLoopCountId})
        if (CControlBase* radio = GetControl(id))
            InvalidateRect(radio->Rect);
}

bool CMacroManagerDlg::CountBoxShown() const
{
    return countBox_ && countBox_->geometry() == countHome_;
}

// The hidden box is moved 1000 scaled pixels right rather than hidden, so its text and focus state
// survive.
void CMacroManagerDlg::ShowCountBox(bool shown)
{
    if (!countBox_)
        return;
    // Hidden means moved out of the window, so the box keeps its state.
    countBox_->setGeometry(shown ? countHome_ : countHome_.translated(ScaledLength(1000, UiScale), 0));
}

// A show value other than Hide or Text leaves the box where it is, with its text.
void CMacroManagerDlg::PlaceCountBox()
{
    const vexmo::CountBox box = CountBoxFor(current_);
    if (box.show == vexmo::CountBox::Show::Hide) {
        ShowCountBox(false);
    } else if (box.show == vexmo::CountBox::Show::Text) {
        countBox_->setText(QString::fromStdU16String(box.text));
        ShowCountBox(true);
        countBox_->selectAll();
    }
}

// The tree's row comes from the shared selection, then the view scrolls to it.
void CMacroManagerDlg::SelectTreeRow()
{
    tree_->SelectedRow = Library().LocationToRow(Selection());
    tree_->AdjustFirstRow();
}

// The record box stays enabled so a recording can be stopped. The insert combo stays enabled so
// actions can be inserted while recording.
void CMacroManagerDlg::SetControlsEnabled(bool enabled)
{
    for (const auto& list : ControlLists)
        for (const auto& control : list)
            if (control->Id != kRecordId && control->Id != kInsertComboId)
                control->Disabled = !enabled;
    if (countBox_) {
        countBox_->setEnabled(enabled);
        // Re-enabling hands focus back to the count box; disabling takes focus away from it.
        if (enabled)
            countBox_->setFocus();
        else
            countBox_->clearFocus();
    }
    InvalidateClient();
}

// ---- the lists ----------------------------------------------------------------------------------

void CMacroManagerDlg::OnTree(LParam code, WParam wParam)
{
    // The tree has already written the selection, so Refresh picks up the new macro. The count box
    // follows the new macro's loop type.
    if (code == NotifyClick) {
        tree_->AdjustFirstRow();
        Refresh();
        PlaceCountBox();
        InvalidateRect(tree_->Rect);
    } else if (code == NotifyDblClick) {
        tree_->AdjustFirstRow();
        SyncScrollBar(*tree_, *treeBar_);
        InvalidateClient();
    } else if (code == NotifyRightClick) {
        tree_->AdjustFirstRow();
        Refresh();
        PlaceCountBox();
        InvalidateRect(tree_->Rect);
        // wParam points at a ClickPoint owned by the tree for the length of this call; it is read
        // here, before any further work.
        const auto* at = reinterpret_cast<const ClickPoint*>(wParam);
        OpenTreeMenu(at ? QPoint(at->x, at->y) : QPoint());
    }
}

// A press moves the list by the bar's part; a value change moves the list to the bar's position.
// Other codes only redraw the bar.
void CMacroManagerDlg::OnScroll(CRowListBase& list, CVScrollBar& bar, LParam code, WParam part)
{
    if (code == NotifyPress)
        ScrollListByPart(list, bar, part);
    else if (code == NotifyValue)
        ScrollListToBar(list, bar);
    else
        InvalidateRect(bar.Rect);
}

// The tree wins when the pointer is over it; a disabled list does not scroll.
void CMacroManagerDlg::OnWheel(int delta, const QPoint& point)
{
    if (tree_->Rect.Contains(point) && !tree_->Disabled)
        ScrollListByWheel(*tree_, *treeBar_, delta);
    else if (actions_->Rect.Contains(point) && !actions_->Disabled)
        ScrollListByWheel(*actions_, *actionBar_, delta);
}

void CMacroManagerDlg::wheelEvent(QWheelEvent* event)
{
    OnWheel(event->angleDelta().y(), event->position().toPoint());
    event->accept();
}

// ---- menus --------------------------------------------------------------------------------------

void CMacroManagerDlg::OpenTreeMenu(const QPoint& clientPoint)
{
    // Any open tree menu is replaced. Each item's text is language text 244 plus its id, and the
    // menu opens at the click, in screen coordinates.
    ClosePopup(kTreeMenuSlot);
    std::vector<CMacroMenuPopup::Item> items;
    for (int id : TreeMenuItemIds(Library(), Selection()))
        items.emplace_back(id, Text(244 + id));
    auto* menu = new CMacroMenuPopup(kTreeMenuKind, kMsgTreeMenuChoice, std::move(items));
    menu->LoadPopupBackground();
    PopupSlots[kTreeMenuSlot] = menu;
    menu->Create(this, QRect(mapToGlobal(clientPoint), CMacroMenuPopup::SizeFor(menu->Items().size())), 0, 0);
}

// Both menus are closed first so that only one pop-up is open. The combo stays drawn as held until
// a choice or a close releases it.
void CMacroManagerDlg::OpenInsertMenu()
{
    ClosePopup(kTreeMenuSlot);
    ClosePopup(kInsertMenuSlot);
    insert_->HeldOpen = true;
    InvalidateRect(insert_->Rect);
    const int texts[] = {20, 21, 22, 205, 206, 207, 208, 209, 210};
    std::vector<CMacroMenuPopup::Item> items;
    // Items are numbered 1 to 9, in the order of `texts`; the chosen number comes back as the
    // InsertCode.
    for (int n = 0; n < 9; ++n)
        items.emplace_back(n + 1, Text(texts[n]));
    auto* menu = new CMacroMenuPopup(kInsertMenuKind, kMsgInsertMenuChoice, std::move(items));
    menu->LoadPopupBackground();
    PopupSlots[kInsertMenuSlot] = menu;
    const QPoint below = mapToGlobal(QPoint(insert_->Rect.left, insert_->Rect.bottom));
    menu->Create(this, QRect(below, CMacroMenuPopup::SizeFor(menu->Items().size())), 0, 0);
}

// Each pending item is cleared before it runs, so a nested pass through here cannot run it a
// second time.
void CMacroManagerDlg::RunPendingWork()
{
    if (pendingInsert_) {
        const InsertCode code = *pendingInsert_;
        pendingInsert_.reset();
        Insert(code);
    }
    if (pendingCommand_) {
        const TreeCommand command = *pendingCommand_;
        pendingCommand_.reset();
        RunCommand(command);
    }
}

void CMacroManagerDlg::RunCommand(TreeCommand command)
{
    switch (command) {
    case TreeCommand::NewMacro:
        NewItem(false);
        break;
    case TreeCommand::NewFolder:
        NewItem(true);
        break;
    case TreeCommand::ExportMacro:
        Export(MacroFileKind::Macro);
        break;
    case TreeCommand::ImportMacro:
        Import(MacroFileKind::Macro);
        break;
    case TreeCommand::Rename:
        RenameItem();
        break;
    case TreeCommand::Delete:
        DeleteItem();
        break;
    case TreeCommand::ImportItems:
        Import(MacroFileKind::Items);
        break;
    case TreeCommand::ExportItems:
        Export(MacroFileKind::Items);
        break;
    }
}

// ---- library edits ------------------------------------------------------------------------------

void CMacroManagerDlg::NewItem(bool folder)
{
    // The dialog leaves the typed name in NewItemName, which is read below only after OK.
    CMacroKeyOrFolderNameDlg name(folder ? CMacroKeyOrFolderNameDlg::FolderMode : CMacroKeyOrFolderNameDlg::MacroMode,
                                  this);
    if (Run(name) != kIdOk)
        return;
    // The item is added relative to the current selection. The empty-name and duplicate-name cases
    // leave the tree unchanged.
    const ManagerNotice notice = AddNamedItem(Library(), NewItemName, Selection(), folder);
    if (notice == ManagerNotice::EmptyName) {
        Notice(kTextEmptyName);
        return;
    }
    if (notice == ManagerNotice::NameExists) {
        Notice(kTextNameExists);
        return;
    }
    // The new item becomes the selection; the tree row follows it, then Refresh shows its actions.
    SelectTreeRow();
    Refresh();
    if (!folder)
        PlaceCountBox();
    InvalidateClient();
}

void CMacroManagerDlg::RenameItem()
{
    const MacroItem* item = Library().ItemAt(Selection());
    // With nothing selected, the rename dialog starts empty.
    CMacroKeyRenameDlg rename(item ? item->MacroItemName.str() : std::u16string(), this);
    if (Run(rename) != kIdOk)
        return;
    const ManagerNotice notice = vexmo::RenameItem(Library(), Selection(), RenameResultName);
    if (notice == ManagerNotice::EmptyName)
        Notice(kTextEmptyName);
    else if (notice == ManagerNotice::NameExists)
        Notice(kTextNameExists);
    // Redrawn on every outcome, since a failed rename leaves the old name showing anyway.
    InvalidateClient();
}

void CMacroManagerDlg::DeleteItem()
{
    // Checked before asking, so the question appears only for an item that can go.
    if (CanDeleteItem(Library(), Selection()) != ManagerNotice::None) {
        Notice(kTextNothingToDelete);
        return;
    }
    if (!Confirm(kTextConfirmDelete))
        return;
    // The profile is passed so that deletion can refuse a macro the profile uses.
    const ProfileRecord* profile = services_.Profile ? services_.Profile() : CurrentProfile();
    if (DeleteConfirmedItem(Library(), Selection(), profile) == ManagerNotice::InUse) {
        Notice(kTextInUse);
        return;
    }
    // The deleted item's row no longer exists; the tree's selection is cleared and the view
    // scrolled back into range.
    tree_->SelectedRow = -1;
    tree_->AdjustFirstRow();
    InvalidateRect(tree_->Rect);
    Refresh();
    PlaceCountBox();
}

void CMacroManagerDlg::Export(MacroFileKind kind)
{
    const MacroItem* item = Library().ItemAt(Selection());
    // A single-macro export needs a macro selected. An items export goes ahead with any selection.
    if (kind == MacroFileKind::Macro && !(item && item->IsMacro()))
        return;
    const QString proposed = QString::fromStdU16String(DefaultExportFileName(kind, Library(), Selection()));
    const QString title = Text(kind == MacroFileKind::Macro ? 253 : 255);
    const auto path = services_.ChooseFile ? services_.ChooseFile(this, true, kind, title, proposed)
                                           : DesktopFileDialog(this, true, kind, title, proposed);
    if (!path)
        return;
    if (ExportToFile(kind, *path, Library(), Selection()) == ExportResult::WriteFailed)
        Notice(kTextNotWritten);
}

void CMacroManagerDlg::Import(MacroFileKind kind)
{
    const QString title = Text(kind == MacroFileKind::Macro ? 254 : 256);
    // The proposed name is only the extension, so the chooser starts filtered to that kind.
    const QString proposed = kind == MacroFileKind::Macro ? QStringLiteral(".mkf") : QStringLiteral(".mbf");
    const auto path = services_.ChooseFile ? services_.ChooseFile(this, false, kind, title, proposed)
                                           : DesktopFileDialog(this, false, kind, title, proposed);
    if (!path)
        return;
    // Staging and Loaded are passed as working state. The resulting selection is written back into
    // Selection().
    const ImportResult result =
        ImportFromFile(kind, *path, Library(), *services_.Staging, *services_.Loaded, Selection());
    if (result == ImportResult::NameExists)
        Notice(kTextNameExists);
    else if (result == ImportResult::NotALibraryFile || result == ImportResult::NothingDesignated)
        Notice(kTextNothingToImport);
    // Runs whatever the result, so the tree and count box always match the library after an import
    // attempt.
    SelectTreeRow();
    Refresh();
    PlaceCountBox();
    InvalidateClient();
}

// ---- actions ------------------------------------------------------------------------------------

void CMacroManagerDlg::ModifyAction()
{
    // The editors open their dialogs through Run, so an injected RunModal applies to them too.
    DialogActionEditors editors(this, [this](QDialog& d) { return Run(d); }, services_.KeyHook);
    ModifySelectedAction(current_, actions_->SelectedRow, editors);
    InvalidateRect(actions_->Rect);
}

void CMacroManagerDlg::DeleteAction()
{
    // DeleteSelectedAction may change `selected`, which then becomes the list's selection.
    int selected = actions_->SelectedRow;
    if (!DeleteSelectedAction(current_, selected))
        return;
    actions_->SelectedRow = selected;
    // Pulls the view back when the end comes into view. For example, with 12 rows left, 10 visible
    // and FirstRow 5, FirstRow becomes min(5, 2) = 2.
    actions_->FirstRow = std::min(actions_->FirstRow, std::max(0, actions_->RowCount() - actions_->VisibleRowCount));
    SyncScrollBar(*actions_, *actionBar_);
    InvalidateRect(actions_->Rect);
}

void CMacroManagerDlg::Insert(InsertCode code)
{
    if (!current_) {
        Notice(kTextInsertNoMacro);
        return;
    }
    // Keys typed into the dialogs below are not part of a recording.
    const bool pause = recorder_.IsRecording();
    // The hook is resumed after the edit only if it was running when the edit began.
    if (pause)
        Hook(false);
    DialogActionEditors editors(this, [this](QDialog& d) { return Run(d); }, services_.KeyHook);
    const InsertOutcome out = InsertReadyAction(current_, actions_->SelectedRow, code, editors);
    if (out.notice == EditNotice::CommandLimit)
        Notice(kTextInsertLimit);
    else if (out.notice == EditNotice::ActionLimit)
        Notice(kTextActionLimit);
    // The outcome's row is taken even on a notice, so the list always shows what the insert left
    // selected.
    actions_->SelectedRow = out.selected;
    if (out.refresh) {
        Refresh();
        ScrollListToEnd(*actions_, *actionBar_);
    }
    InvalidateRect(actions_->Rect);
    if (pause)
        Hook(true);
}

// ---- loop mode and repeat count -----------------------------------------------------------------

void CMacroManagerDlg::OnLoopRadio(std::uint32_t id)
{
    // The radio's click has already updated RadioGroupMask, and the loop type is read back from
    // it. With no macro, the loop bits are cleared so no radio shows ticked.
    if (current_) {
        if (const auto loop = LoopTypeFromRadio(RadioGroupMask & kRadioLoopBits))
            current_->MacroKeyLoopType = *loop;
    } else {
        RadioGroupMask &= ~kRadioLoopBits;
    }
    SetRadioStates();
    // Only the count radio shows the repeat box; the other two hide it.
    if (id != kLoopCountId) {
        ShowCountBox(false);
        return;
    }
    ShowCountBox(true);
    // The box shows the macro's stored count, selected so that typing replaces it.
    if (current_)
        countBox_->setText(QString::number(current_->MacroKeyLoopNum));
    countBox_->setEnabled(true);
    countBox_->selectAll();
}

void CMacroManagerDlg::OnCountEdited(const QString& text)
{
    // Edits count only while the macro loops by count; otherwise the box text is not stored.
    if (!current_ || current_->MacroKeyLoopType != 2)
        return;
    const RepeatCount count = RepeatCountFromText(text.toStdU16String());
    // A replacement rewrites the box. The parsed value is stored whether or not the text was
    // replaced.
    if (count.replacement) {
        countBox_->setText(QString::fromStdU16String(*count.replacement));
        countBox_->selectAll();
    }
    current_->MacroKeyLoopNum = count.value;
}

// ---- recording ----------------------------------------------------------------------------------

void CMacroManagerDlg::StartRecording()
{
    // Recording needs a macro: the box is unticked again and the user is told to select one.
    if (!current_) {
        record_->Checked = false;
        InvalidateRect(record_->Rect);
        Notice(kTextSelectMacro);
        return;
    }
    // The hook starts before the recorder, so the first key pressed after this is recorded.
    Hook(true);
    recorder_.Start(current_);
    // The list returns to the top with no selection while recording fills it.
    actions_->SelectedRow = -1;
    actions_->FirstRow = 0;
    SyncScrollBar(*actions_, *actionBar_);
    InvalidateRect(actions_->Rect);
    SetControlsEnabled(false);
}

void CMacroManagerDlg::StopRecording()
{
    Hook(false);
    recorder_.Stop();
    SetControlsEnabled(true);
    // A finished recording is saved straight away, before the dialog closes.
    Save();
}

void CMacroManagerDlg::LimitStop()
{
    // The recorder may have closed the macro with the releases of keys still held.
    ScrollListToEnd(*actions_, *actionBar_);
    InvalidateRect(actions_->Rect);
    SetControlsEnabled(true);
    // Unlike a normal stop, the record box is unticked here because the user did not click it.
    record_->Checked = false;
    record_->Disabled = false;
    InvalidateRect(record_->Rect);
    Notice(kTextRecordLimit);
    // The hook stops only after the notice, and the recorder stops after the hook.
    Hook(false);
    recorder_.Stop();
    Save();
}

void CMacroManagerDlg::OnHookKey(std::uint32_t virtualKey, std::uint32_t param)
{
    // Delays between keys are recorded only while the delay box is ticked.
    switch (recorder_.OnKeyEvent(virtualKey, param, recordDelays_ && recordDelays_->Checked)) {
    case RecordEvent::Recorded:
        ScrollListToEnd(*actions_, *actionBar_);
        InvalidateRect(actions_->Rect);
        break;
    case RecordEvent::LimitReached:
        LimitStop();
        break;
    case RecordEvent::Ignored:
        break;
    }
}

// ---- keys and closing ---------------------------------------------------------------------------

bool CMacroManagerDlg::event(QEvent* event)
{
    // While recording, keys belong to the macro: none moves the focus or acts on a control.
    if (recorder_.IsRecording() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
                                    event->type() == QEvent::ShortcutOverride)) {
        // Accepted and reported as handled, so the base dialog never sees these key events.
        event->accept();
        return true;
    }
    return CDlgBase::event(event);
}

bool CMacroManagerDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == countBox_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // While recording, every key to the box is swallowed. Enter and Escape are always
        // swallowed, so they neither close the dialog nor reach the box.
        if (recorder_.IsRecording() || IsEnterOrEscape(key->key()))
            return true;
        if (key->key() == Qt::Key_End) {
            // Moves the cursor to the end without selecting.
            countBox_->end(false);
            return true;
        }
        if (current_ && current_->MacroKeyLoopType == 2 && !key->text().isEmpty()) {
            const QChar c = key->text().front();
            // Only a warning: the character still goes into the box.
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QChar(u'\b'))
                Notice(kTextOnlyDigits);
        }
    }
    return CDlgBase::eventFilter(watched, event);
}

void CMacroManagerDlg::keyPressEvent(QKeyEvent* event)
{
    // Dropped so that the base dialog's default key handling for Enter and Escape does not run.
    if (IsEnterOrEscape(event->key()))
        return;
    CDlgBase::keyPressEvent(event);
}

void CMacroManagerDlg::Close()
{
    // The selection is cleared before saving. The images are released and the dialog always ends
    // with kIdOk, whichever button closed it.
    Selection() = MacroLocation::None();
    Save();
    ReleaseControlImages();
    done(kIdOk);
}

void CMacroManagerDlg::Cancel()
{
    // With no checkpoint, or no difference from it, Cancel closes at once without asking.
    if (checkpoint_ && checkpoint_->Differs(Library())) {
        if (!Confirm(kTextDiscardChanges))
            return;
        // The macro shown and the tree's rows point into the items about to be replaced.
        Selection() = MacroLocation::None();
        tree_->SelectedRow = -1;
        // The checkpoint replaces the library's contents; Refresh then drops the macro it was
        // showing.
        checkpoint_->Restore(Library());
        Refresh();
    }
    // Saved like any close: a recording may have written the edits to the file meanwhile, and
    // the main window reads the file back and hands the buttons their macros afresh.
    Close();
}

void CMacroManagerDlg::reject()
{
    // A close request from the desktop ends the manager like its close button, library saved.
    if (recorder_.IsRecording()) {
        // A running recording is stopped first so that the hook ends before the dialog closes.
        Hook(false);
        recorder_.Stop();
    }
    Close();
}

} // namespace vexmo
