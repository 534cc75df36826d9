// SPDX-License-Identifier: GPL-2.0-or-later
// The profile buttons, the profile list and the profile action menu: switching, importing,
// exporting, renaming, removing and adding profiles.

#include "core/language_texts.h"
#include "data/profile_file.h"
#include "data/profile_record.h"
#include "data/settings_store.h"
#include "gui/main/vexmo_dlg.h"
#include "gui/profiles/profile_dialogs.h"
#include "gui/profiles/profile_popups.h"
#include "macros/macro_model.h"
#include "platform/file_dialogs.h"
#include "ui/attention_dlg.h"
#include "ui/dialog_keys.h"

#include <QDir>

#include <algorithm>

namespace vexmo {

namespace {

// Indexes passed to Text() for the file dialog titles and the notices. ShowProfileNotice always
// puts kTextNotPossible above the text it is given.
constexpr int kTextImportTitle = 142;
constexpr int kTextExportTitle = 143;
constexpr int kTextAllShown = 145;
constexpr int kTextNotPossible = 150;
constexpr int kTextCurrentNotRemoved = 152;
constexpr int kTextNotReadable = 283;
constexpr int kTextNotWritten = 286;

// ChooseProfileFile uses both, for opening and for saving alike.
const QString kProfileFilter = QStringLiteral("psf file(*.psf)");
const QString kProfileSuffix = QStringLiteral("psf");

int ClampedShowCount()
{
    // A stored count below zero or above the slot count is held to 0..kProfileSlotCount, so loops
    // that read the show list up to this count stay inside its kProfileSlotCount entries.
    return std::clamp(AppSettings.GetProfileShowCount(), 0, kProfileSlotCount);
}

// A file name proposed for exporting a profile: its name, without what a file name cannot hold.
QString ExportFileName(const ProfileRecord& record)
{
    // simplified() trims the ends and folds inner whitespace, and the slash is replaced: "  Aim /
    // Fast " becomes "Aim _ Fast".
    QString name = QString::fromStdU16String(GetProfileName(record)).simplified();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    // An empty name, or one like ".hidden", gets "profile" in front, giving "profile" or
    // "profile.hidden".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("profile"));
    // The name is cut to 120 characters before the suffix is added, so the proposal is at most 124
    // characters long.
    return name.left(120) + QStringLiteral(".psf");
}

} // namespace

void CVexmoDlg::OnProfileNotification(std::uint32_t msg, WParam wParam, LParam lParam)
{
    // Profile tab ids form one range, and a tab's slot is its offset from kIdFirstProfileTab. A
    // right click opens the menu at the tab's top-right corner.
    if (msg >= kIdFirstProfileTab && msg <= kIdLastProfileTab) {
        const int slot = static_cast<int>(msg - kIdFirstProfileTab);
        if (lParam == NotifyClick) {
            SelectProfile(slot);
        } else if (lParam == NotifyRightClick) {
            if (CControlBase* tab = GetControl(msg))
                OpenProfileMenu(slot, mapToGlobal(QPoint(tab->Rect.right, tab->Rect.top)));
        }
        return;
    }
    switch (msg) {
    case kIdProfileList:
        if (lParam == NotifyClick)
            OpenProfileList();
        break;
    case kMsgProfileList:
        OnProfileListChoice(static_cast<LParam>(wParam), static_cast<int>(lParam));
        break;
    case kMsgProfileListClosed:
        // The list loses the activation to the action menu it opened: it stays beside it then.
        if (!PopupSlots[kPopupSlotProfileMenu])
            ClosePopup(kPopupSlotMainList);
        break;
    // wParam carries the button id and lParam the action. The main list is closed only if it holds
    // the profile list, since the slot may hold another popup type.
    case kMsgProfileMenu:
        ClosePopup(kPopupSlotProfileMenu);
        if (PopupSlots[kPopupSlotMainList] && qobject_cast<CComboProfilePopup*>(PopupSlots[kPopupSlotMainList].data()))
            ClosePopup(kPopupSlotMainList);
        RequestProfileAction(static_cast<std::uint32_t>(wParam), static_cast<int>(lParam));
        break;
    case kMsgProfileMenuClosed:
        ClosePopup(kPopupSlotProfileMenu);
        if (PopupSlots[kPopupSlotMainList] && qobject_cast<CComboProfilePopup*>(PopupSlots[kPopupSlotMainList].data()))
            ClosePopup(kPopupSlotMainList);
        break;
    default:
        break;
    }
}

void CVexmoDlg::OpenProfileList()
{
    // Both popups are closed first, so at most one list and one menu are open.
    ClosePopup(kPopupSlotProfileMenu);
    ClosePopup(kPopupSlotMainList);
    CControlBase* button = GetControl(kIdProfileList);
    if (!button)
        return;
    std::vector<QString> names;
    const int count = ClampedShowCount();
    // A slot without a record gets an empty name rather than no row, so row positions keep
    // matching ProfileShowList positions.
    for (int k = 0; k < count; ++k) {
        const ProfileRecord* record = ProfileAt(ProfileShowList[static_cast<std::size_t>(k)]);
        names.push_back(record ? QString::fromStdU16String(GetProfileName(*record)) : QString());
    }
    auto* list = new CComboProfilePopup(names);
    list->LoadPopupBackground();
    // Above the button, left edges aligned: the button sits at the window's bottom edge.
    const QSize size = list->ListSize();
    const QPoint topLeft = mapToGlobal(QPoint(button->Rect.left, button->Rect.top - size.height()));
    list->Create(this, QRect(topLeft, size), 0, static_cast<int>(kIdProfileList));
    PopupSlots[kPopupSlotMainList] = list;
}

void CVexmoDlg::OpenProfileMenu(int slot, const QPoint& screenTopLeft)
{
    if (slot < 0 || slot >= kProfileSlotCount)
        return;
    ClosePopup(kPopupSlotProfileMenu);
    auto* menu = new CProfileRKeyPopup();
    menu->LoadPopupBackground();
    // RequestProfileAction accepts only ids in the tab range and subtracts kIdFirstProfileTab from
    // them, so the menu carries its slot's tab id.
    menu->Create(this, QRect(screenTopLeft, menu->ListSize()), 0, static_cast<int>(kIdFirstProfileTab) + slot);
    PopupSlots[kPopupSlotProfileMenu] = menu;
}

void CVexmoDlg::OnProfileListChoice(LParam event, int row)
{
    auto* list = qobject_cast<CComboProfilePopup*>(PopupSlots[kPopupSlotMainList].data());
    // The add row sets no ProfileActionSlot, because actions 4 and 5 do not read it. Action 4 adds
    // a profile while a slot is still hidden; otherwise action 5 shows the "all shown" notice.
    if (row == kProfileListAddRow) {
        if (event != NotifyClick)
            return;
        ClosePopup(kPopupSlotMainList);
        ProfileAction = ClampedShowCount() < kProfileSlotCount ? 4 : 5;
        SetTimer(kTimerProfileAction, 100);
        return;
    }
    // Rows map to show-list positions: the row kProfileListFirstRow + 2 is position 2, which
    // selects slot ProfileShowList[2].
    const int position = row - kProfileListFirstRow;
    if (position < 0 || position >= kProfileSlotCount)
        return;
    const int slot = ProfileShowList[static_cast<std::size_t>(position)];
    if (slot < 0 || slot >= kProfileSlotCount)
        return;
    if (event == NotifyClick) {
        ClosePopup(kPopupSlotMainList);
        SelectProfile(slot);
    } else if (event == NotifyRightClick && list) {
        const UiRect entry = list->RowRect(row);
        OpenProfileMenu(slot, list->mapToGlobal(QPoint(entry.right, entry.top)));
    }
}

void CVexmoDlg::RequestProfileAction(std::uint32_t buttonId, int action)
{
    // Actions 0 to 5 are the cases of RunProfileAction: import, export, rename, remove, add,
    // notice.
    if (buttonId < kIdFirstProfileTab || buttonId > kIdLastProfileTab || action < 0 || action > 5)
        return;
    ProfileActionSlot = static_cast<int>(buttonId - kIdFirstProfileTab);
    ProfileAction = action;
    // From a timer, so that the menu has gone before a dialog opens.
    SetTimer(kTimerProfileAction, 100);
}

void CVexmoDlg::RunProfileAction()
{
    const int action = ProfileAction;
    const int slot = ProfileActionSlot;
    // The action is cleared before it runs, so a later call finds -1 and falls to the default
    // case.
    ProfileAction = -1;
    switch (action) {
    case 0:
        ImportProfile(slot);
        break;
    case 1:
        ExportProfile(slot);
        break;
    case 2:
        if (ProfileRecord* record = ProfileAt(slot)) {
            CEditProfileDlg rename(*record, this);
            rename.RunModal = [this](QDialog& dialog) { return RunModal(dialog); };
            if (RunModal(rename) == kIdOk)
                SaveAll();
        }
        break;
    case 3:
        RemoveProfile(slot);
        break;
    case 4: {
        // The next slot to show is the one at position count in the show list, where RemoveProfile
        // parks removed slots.
        const int count = ClampedShowCount();
        if (count >= kProfileSlotCount)
            break;
        // Only the record is passed on, and CAddProfileDlg gets the settings alongside it.
        ProfileRecord* record = ProfileAt(AppSettings.GetProfileShowList(count));
        if (!record)
            break;
        CAddProfileDlg add(AppSettings, *record, this);
        add.RunModal = [this](QDialog& dialog) { return RunModal(dialog); };
        if (RunModal(add) == kIdOk)
            SaveAll();
        break;
    }
    case 5:
        ShowProfileNotice(kTextAllShown);
        break;
    default:
        break;
    }
}

void CVexmoDlg::ShowProfileNotice(int text)
{
    CAttentionDlg notice(Text(kTextNotPossible), Text(text), this);
    RunModal(notice);
}

QString CVexmoDlg::ChooseProfileFile(bool save, int slot)
{
    FileDialogRequest request;
    request.kind = save ? FileDialogRequest::Kind::Save : FileDialogRequest::Kind::Open;
    request.title = Text(save ? kTextExportTitle : kTextImportTitle);
    request.filter = kProfileFilter;
    request.defaultSuffix = kProfileSuffix;
    request.folder = QDir::currentPath();
    // A name that starts with a dot would be a hidden file here: the profile's name is proposed.
    if (const ProfileRecord* record = ProfileAt(slot); save && record)
        request.fileName = ExportFileName(*record);
    request.owner = this;
    // When set, the service replaces the platform file dialog and returns its chosen path; an
    // empty path means nothing was chosen.
    if (services_.ChooseFile)
        return services_.ChooseFile(request);
    return RunFileDialog(request);
}

void CVexmoDlg::ImportProfile(int slot)
{
    ProfileRecord* record = ProfileAt(slot);
    if (!record)
        return;
    const QString path = ChooseProfileFile(false, slot);
    if (path.isEmpty())
        return;
    // Read into a copy: a file that turns out bad halfway leaves the slot and its own file as
    // they were, and the user is told.
    ProfileRecord imported = *record;
    // The read goes into the copy; only a successful read is moved into the slot below.
    const bool read = ReadProfileRecord(imported, path.toStdU16String(), CStdioFileEx::Mode::ReadInput);
    if (!read) {
        ShowProfileNotice(kTextNotReadable);
        return;
    }
    *record = std::move(imported);
    // The file's macro buttons may carry identities the library has not given out yet.
    RaiseCounterAboveProfiles(MainMacroLibrary, ProfileTable);
    SaveAll();
    // The profile in use changed under the mouse: the whole of it goes there, as after a switch.
    if (slot == CurrentProfileIndex)
        SelectProfile(slot);
}

void CVexmoDlg::ExportProfile(int slot)
{
    if (!ProfileAt(slot))
        return;
    const QString path = ChooseProfileFile(true, slot);
    if (path.isEmpty())
        return;
    // ProfileAt was checked first, so a failed write here is a file problem, and the user is told.
    if (!WriteProfileFile(slot, path.toStdU16String()))
        ShowProfileNotice(kTextNotWritten);
}

void CVexmoDlg::RemoveProfile(int slot)
{
    // The profile in use cannot be removed, and the user gets a notice instead.
    if (slot == AppSettings.GetCurrentProfile()) {
        ShowProfileNotice(kTextCurrentNotRemoved);
        return;
    }
    const int count = ClampedShowCount();
    // The whole list is copied, hidden entries included, because the rotate below moves entries
    // across the shown/hidden boundary.
    std::array<int, kProfileSlotCount> list{};
    for (int k = 0; k < kProfileSlotCount; ++k)
        list[static_cast<std::size_t>(k)] = AppSettings.GetProfileShowList(k);
    const auto shown = list.begin() + count;
    // Only shown positions are searched: a slot that is already hidden leaves everything
    // unchanged.
    const auto found = std::find(list.begin(), shown, slot);
    if (found == shown)
        return;
    // The entries after it move forward; the slot goes to the last place, hidden but kept.
    std::rotate(found, found + 1, list.end());
    AppSettings.SetProfileShowCount(count - 1);
    for (int k = 0; k < kProfileSlotCount; ++k)
        AppSettings.SetProfileShowList(k, list[static_cast<std::size_t>(k)]);
    // SaveAll also reapplies the profile to the window, so the profile buttons follow the new
    // list.
    SaveAll();
}

} // namespace vexmo
