// SPDX-License-Identifier: GPL-2.0-or-later
// Button assignment through the function lists, and the dialogs the settings pages open.

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/dpi_tables.h"
#include "data/macro_capacity.h"
#include "data/profile_record.h"
#include "gui/buttons/fire_key_dlg.h"
#include "gui/buttons/function_list_popup.h"
#include "gui/buttons/function_table.h"
#include "gui/buttons/shortcut_dlg.h"
#include "gui/main/vexmo_dlg.h"
#include "gui/settings/dpi_value_dlg.h"
#include "macros/macro_model.h"
#include "platform/base/key_hook_message.h"
#include "platform/keyboard_hook.h"
#include "platform/mouse_settings_launcher.h"
#include "platform/screen.h"
#include "ui/combo_button.h"
#include "ui/dialog_keys.h"
#include "ui/dpi_value_show_control.h"
#include "ui/notice.h"
#include "ui/radio_button.h"

#include "gui/macros/macro_manager_dlg.h"
#include "macros/macro_library_file.h"

#include <algorithm>

namespace vexmo {

namespace {

// Design values of the list placement: the list starts 20 above the combo's bottom; lists are
// created 300 square and then take their own size.
constexpr int kListRise = 20;
constexpr int kListOffsetX = 161;
constexpr int kCreateSize = 300;
constexpr int kNoticeDelayMs = 100;

bool IsLeftClick(const KeySlot& slot)
{
    return slot.KeyValue[0] == 0x10 && slot.KeyValue[1] == 0x01;
}

} // namespace

// ---- opening and closing the lists -------------------------------------------------------------

void CVexmoDlg::OpenFunctionList(std::uint32_t comboId)
{
    auto* combo = dynamic_cast<CComboButton*>(GetControl(comboId));
    if (!combo)
        return;
    // One list at a time: whatever is open (this list, the profile list, a menu) goes first.
    CloseFunctionLists();
    ClosePopup(kPopupSlotMainList);
    ClosePopup(kPopupSlotProfileMenu);

    const float s = UiScale;
    const int t0 = combo->Rect.bottom - ScaledLength(kListRise, s);
    const int left = combo->Rect.left + ScaledLength(kListOffsetX, s);

    auto* list = new CFunctionListPopup(comboId, MenuImages::For(Skin(QString())));
    // The whole list stays within the work area of the window's screen: it moves up by what
    // would run past the bottom.
    listTop_ = FittedListTop(t0, list->ListSize().height());
    listMovedUp_ = listTop_ != t0;
    list->LoadPopupBackground();
    PopupSlots[kPopupSlotMainList] = list;
    combo->HeldOpen = true;
    InvalidateRect(combo->Rect);
    list->Create(this, ListScreenRect(left, listTop_), 0, static_cast<int>(comboId));
}

void CVexmoDlg::OpenSubList(const FunctionListInfo& info, std::uint32_t comboId)
{
    // Only the open function list asks, and only for its own combo.
    auto* main = qobject_cast<CFunctionListPopup*>(PopupSlots[kPopupSlotMainList].data());
    auto* combo = dynamic_cast<CComboButton*>(GetControl(comboId));
    if (!main || main->Dismissed() || main->ComboId() != comboId || !combo)
        return;
    if (PopupSlots[static_cast<std::size_t>(info.Slot)])
        return;
    CloseSubLists();

    const float s = UiScale;
    const int left = combo->Rect.right + ScaledLength(kListOffsetX, s);
    const int top = listMovedUp_ ? listTop_ + ScaledLength(info.OffsetMovedUp, s)
                                 : combo->Rect.bottom + ScaledLength(info.OffsetBelow, s);
    CFunctionListBase* list = MakeFunctionList(info.Kind, comboId, MenuImages::For(Skin(QString())));
    list->LoadPopupBackground();
    PopupSlots[static_cast<std::size_t>(info.Slot)] = list;
    list->Create(this, ListScreenRect(left, FittedListTop(top, list->ListSize().height())), 0,
                 static_cast<int>(comboId));
}

int CVexmoDlg::FittedListTop(int top, int height) const
{
    const QRect area = services_.WorkAreaAt ? services_.WorkAreaAt(frameGeometry().center())
                                            : WorkAreaAt(frameGeometry().center());
    const int globalTop = mapToGlobal(QPoint(0, top)).y();
    const int overshoot = globalTop + height - (area.bottom() + 1);
    if (overshoot <= 0)
        return top;
    // A list taller than the work area keeps its first rows reachable.
    return top - std::min(overshoot, std::max(0, globalTop - area.top()));
}

QRect CVexmoDlg::ListScreenRect(int left, int top) const
{
    const int size = ScaledLength(kCreateSize, UiScale);
    return QRect(mapToGlobal(QPoint(left, top)), QSize(size, size));
}

CFunctionListBase* CVexmoDlg::OpenList(FunctionListKind kind) const
{
    const int slot = FunctionListOf(kind).Slot;
    auto* list = qobject_cast<CFunctionListBase*>(PopupSlots[static_cast<std::size_t>(slot)].data());
    return list && list->Kind() == kind && !list->Dismissed() ? list : nullptr;
}

bool CVexmoDlg::AnySubListOpen() const
{
    for (const FunctionListInfo& info : SubLists()) {
        if (PopupSlots[static_cast<std::size_t>(info.Slot)])
            return true;
    }
    return false;
}

void CVexmoDlg::CloseSubLists()
{
    for (const FunctionListInfo& info : SubLists()) {
        if (auto* list = qobject_cast<CMenuListPopup*>(PopupSlots[static_cast<std::size_t>(info.Slot)].data()))
            list->Dismiss();
        ClosePopup(info.Slot);
    }
}

void CVexmoDlg::CloseFunctionLists()
{
    CloseSubLists();
    // The main slot may hold the profile list instead; that one is not closed here.
    if (auto* list = qobject_cast<CFunctionListBase*>(PopupSlots[kPopupSlotMainList].data())) {
        list->Dismiss();
        ClosePopup(kPopupSlotMainList);
    }
    for (std::uint32_t id = kIdFirstCombo; id <= kIdLastCombo; ++id) {
        auto* combo = dynamic_cast<CComboButton*>(GetControl(id));
        if (combo && combo->HeldOpen) {
            combo->HeldOpen = false;
            // The mouse left the combo while its list was open, and a held combo reports no
            // leave: it goes now, so that its look and the button number on the mouse follow.
            const QPoint cursor = CursorPos();
            if (!combo->Rect.Contains(cursor))
                combo->OnMouseMove(0, cursor);
            InvalidateRect(combo->Rect);
        }
    }
}

void CVexmoDlg::OnFunctionRowHover()
{
    CloseSubLists();
    if (CFunctionListBase* main = OpenList(FunctionListKind::Main)) {
        main->raise();
        main->activateWindow();
    }
}

void CVexmoDlg::OnListClosed(std::uint32_t msg)
{
    if (msg == kMsgFunctionListClosed) {
        // Losing the focus to one of its sub-lists is no reason to close.
        if (AnySubListOpen() || !OpenList(FunctionListKind::Main))
            return;
        CloseFunctionLists();
        return;
    }
    const FunctionListInfo* info = SubListClosedBy(msg);
    if (!info || !PopupSlots[static_cast<std::size_t>(info->Slot)])
        return;
    // The mouse went back into the function list: that list decides (1033 or another sub-list).
    if (CFunctionListBase* main = OpenList(FunctionListKind::Main); main && main->Tracking)
        return;
    if (auto* list = qobject_cast<CMenuListPopup*>(PopupSlots[static_cast<std::size_t>(info->Slot)].data()))
        list->Dismiss();
    ClosePopup(info->Slot);
    if (!AnySubListOpen())
        CloseFunctionLists();
}

void CVexmoDlg::OnPopupEscape(LParam popupKind)
{
    for (const FunctionListInfo& info : SubLists()) {
        if (info.PopupKind != popupKind || !PopupSlots[static_cast<std::size_t>(info.Slot)])
            continue;
        if (auto* list = qobject_cast<CMenuListPopup*>(PopupSlots[static_cast<std::size_t>(info.Slot)].data()))
            list->Dismiss();
        ClosePopup(info.Slot);
        // Back to the function list, as a menu steps back out of its sub-menu.
        if (CFunctionListBase* main = OpenList(FunctionListKind::Main)) {
            main->raise();
            main->activateWindow();
        }
        return;
    }
    if (popupKind == FunctionListOf(FunctionListKind::Main).PopupKind && OpenList(FunctionListKind::Main))
        CloseFunctionLists();
}

bool CVexmoDlg::CloseInnermostList()
{
    for (const FunctionListInfo& info : SubLists()) {
        if (PopupSlots[static_cast<std::size_t>(info.Slot)]) {
            OnPopupEscape(info.PopupKind);
            return true;
        }
    }
    if (!OpenList(FunctionListKind::Main))
        return false;
    CloseFunctionLists();
    return true;
}

// ---- the notifications of the lists and their dialogs ------------------------------------------

void CVexmoDlg::OnFunctionListMessage(std::uint32_t msg, WParam wParam, LParam lParam)
{
    const auto comboId = static_cast<std::uint32_t>(wParam);
    const auto* choice = reinterpret_cast<const FunctionChoice*>(lParam);
    if (msg == kMsgFunctionChosen || SubListChoosingWith(msg)) {
        if (choice)
            AssignFunction(comboId, *choice, nullptr);
        return;
    }
    if (const FunctionListInfo* info = SubListOpenedBy(msg)) {
        OpenSubList(*info, comboId);
        return;
    }
    if (msg == kMsgFunctionListClosed || SubListClosedBy(msg)) {
        OnListClosed(msg);
        return;
    }
    switch (msg) {
    case kMsgSubListHover:
        OnFunctionRowHover();
        break;
    case kMsgProfileListClosed:
        // The profile list is the profile work's own.
        OnProfileNotification(msg, wParam, lParam);
        break;
    // A row that needs a dialog: the list closes now, the dialog runs once it has gone.
    case kMsgFireKeyRow:
    case kMsgShortcutRow:
    case kMsgMacroChoiceRow: {
        dialogCombo_ = comboId;
        CloseFunctionLists();
        const std::uint32_t run = msg == kMsgFireKeyRow   ? kMsgFireKeyRun
                                  : msg == kMsgShortcutRow ? kMsgShortcutRun
                                                           : kMsgMacroChoiceRun;
        PostMessage(this, run, wParam, 0);
        break;
    }
    case kMsgFireKeyRun:
        RunFireKeyDialog();
        break;
    case kMsgShortcutRun:
        RunShortcutDialog();
        break;
    case kMsgMacroChoiceRun:
        RunMacroSelectDialog();
        break;
    case kMsgFireKeyResult:
    case kMsgShortcutResult:
        if (choice)
            AssignFunction(dialogCombo_, *choice, nullptr);
        break;
    case kMsgMacroChoiceResult:
        OnMacroChosen();
        break;
    default:
        break;
    }
}

// ---- assignments -------------------------------------------------------------------------------

void CVexmoDlg::AssignFunction(std::uint32_t comboId, const FunctionChoice& choice, const MacroKey* macro)
{
    auto* combo = dynamic_cast<CComboButton*>(GetControl(comboId));
    CloseFunctionLists();
    // A choice for a combo the window does not have changes nothing.
    if (!combo)
        return;
    const QString name = QString::fromStdU16String(choice.Name);
    combo->SetTitle(name);
    combo->SetValueText(name);
    SetKeyAssignment(static_cast<int>(comboId), choice.Name, choice.Code(), macro);
    CommitKeyAssignment(comboId);
}

void CVexmoDlg::CommitKeyAssignment(std::uint32_t comboId)
{
    const ProfileRecord* profile = CurrentProfile();
    if (!profile)
        return;
    const auto kept = std::count_if(profile->KeySlots.begin(), profile->KeySlots.end(), IsLeftClick);
    if (kept > 0) {
        ArmApply(ApplyGroup::Keys);
        return;
    }
    // No button would click: this one clicks again, and the mouse hears nothing of the attempt.
    const std::u16string& leftClick = LanguageTexts[kTextLeftClick];
    SetKeyAssignment(static_cast<int>(comboId), leftClick, {0x10, 0x01, 0x00}, nullptr);
    if (auto* combo = dynamic_cast<CComboButton*>(GetControl(comboId))) {
        combo->SetTitle(QString::fromStdU16String(leftClick));
        combo->SetValueText(QString::fromStdU16String(leftClick));
    }
    SetTimer(kTimerLeftClickNotice, kNoticeDelayMs);
}

void CVexmoDlg::RunFireKeyDialog()
{
    CFireKeyDlg dialog(this, this);
    dialog.RunNotice = [this](QDialog& notice) { return RunModal(notice); };
    RunModal(dialog);
}

void CVexmoDlg::RunShortcutDialog()
{
    CShortcutDlg dialog(this);
    RunModal(dialog);
}

void CVexmoDlg::OnMacroChosen()
{
    FunctionChoice choice;
    const MacroItem* item = MainMacroLibrary.ItemAt(CurrentMacroSelection);
    if (item && item->IsMacro() && !MacroFitsMouse(*item->key)) {
        // The choice dialog refuses such a macro already; the button keeps what it had.
        ShowNotice([this](QDialog& notice) { return RunModal(notice); }, kTextMacroTooLong, this);
        return;
    }
    if (item && item->IsMacro()) {
        choice.Name = LanguageTexts[kTextMacroPrefix] + item->MacroItemName.str();
        choice.Type = 0x90;
        AssignFunction(dialogCombo_, choice, item->key.get());
        return;
    }
    choice.Name = LanguageTexts[kTextDisabled];
    AssignFunction(dialogCombo_, choice, nullptr);
}

// ---- the DPI page and the system settings --------------------------------------------------------

void CVexmoDlg::OnDpiValueField(std::uint32_t id)
{
    auto* field = dynamic_cast<CDPIValueShowControl*>(GetControl(id));
    if (!field || !CurrentProfile())
        return;
    const DpiTables& tables = CurrentDpiTables();
    CDPIValueSettingDlg dialog(field, tables.Values(), this);
    dialog.RunNotice = [this](QDialog& notice) { return RunModal(notice); };
    if (RunModal(dialog) != kIdOk)
        return;
    ProfileRecord* profile = CurrentProfile();
    if (!profile)
        return;
    const auto level = static_cast<std::size_t>(id - kIdFirstDpiValue);
    profile->XYSettingValue[level] = static_cast<std::uint16_t>(field->GaugeValue);
    if (auto* button = dynamic_cast<CDPIRadioButton*>(GetControl(kIdFirstDpiLevel + static_cast<std::uint32_t>(level)))) {
        button->DpiNumber = tables.DpiValueTable(field->GaugeValue);
        InvalidateRect(button->Rect);
    }
    InvalidateRect(field->Rect);
    ArmApply(ApplyGroup::Settings);
}

void CVexmoDlg::OpenSystemMouseSettings()
{
    switch (OpenDesktopMouseSettings()) {
    case MouseSettingsLaunch::Started:
        break;
    case MouseSettingsLaunch::NotFound:
        ShowNotice([this](QDialog& notice) { return RunModal(notice); }, kTextNoMouseSettings, this);
        break;
    case MouseSettingsLaunch::StartFailed:
        ShowNotice([this](QDialog& notice) { return RunModal(notice); }, kTextMouseSettingsFailed, this);
        break;
    }
}

void CVexmoDlg::RunMacroManager()
{
    MacroManagerServices services;
    services.RunModal = [this](QDialog& dialog) { return RunModal(dialog); };
    // Recording and the key dialog take the keys through the keyboard hook, each while it runs;
    // the hook stops reporting by itself when the window that started it is gone.
    CKeyboardHook hook;
    services.KeyHook = [&hook](QWidget* window, HookKeyDelivery deliver) {
        if (deliver)
            hook.StartHook(window, std::move(deliver));
        else
            hook.StopHook();
    };
    CMacroManagerDlg::LibrarySave saved = CMacroManagerDlg::LibrarySave::NotTried;
    {
        CMacroManagerDlg manager(std::move(services), this);
        RunModal(manager);
        saved = manager.LastSave();
    }
    if (saved == CMacroManagerDlg::LibrarySave::Saved) {
        LibraryUnsaved = false;
        LoadMainMacroLibrary();
    } else if (saved == CMacroManagerDlg::LibrarySave::Failed) {
        // The file still holds the library as it was before: reading it back would throw away
        // the whole session's edits. They stay in memory and the save is tried again when the
        // manager next closes and at exit.
        LibraryUnsaved = true;
        ShowNotice([this](QDialog& notice) { return RunModal(notice); }, kTextLibraryNotSaved, this);
    }
    // The buttons' copies of the library's macros are refreshed from it and sent again at the
    // next apply.
    Caches.MacroRefreshPending = 1;
    ArmApply(ApplyGroup::Keys);
}

} // namespace vexmo
