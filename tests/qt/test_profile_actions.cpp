// SPDX-License-Identifier: GPL-2.0-or-later
// Profile management in the real main window against the simulated mouse: the order of the shown
// slots when removing and adding, renaming, names that must survive a restart, export and import
// (good files and bad ones), the profile list and the action menu.

#include "core/language_texts.h"
#include "data/profile_file.h"
#include "data/profile_record.h"
#include "data/settings_store.h"
#include "gui/profiles/profile_dialogs.h"
#include "gui/profiles/profile_popups.h"
#include "macros/macro_model.h"
#include "main_window_rig.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "sim_mouse.h"
#include "ui/dialog_keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// Runs profile management in the real main window through MainWindowRig, with a simulated HID
// backend and mouse behind it. The rig is reset before each test; its answer callback replies to
// modal dialogs, chooseFile replies to file dialogs, and notices collects every notice shown.
// Actions are requested against a profile tab and then run by firing the action timer directly.
// Each test then compares the global ProfileTable, AppSettings, the profile and config files on
// disk, the window's controls, or the simulated mouse's state.
QString Text(int n)
{
    return QString::fromStdU16String(LanguageTexts[n]);
}

std::vector<int> ShowList()
{
    // Position k of the result holds a slot number; after removing slot 1 the list reads {0, 2, 3,
    // 4, 1}.
    std::vector<int> list;
    for (int k = 0; k < kProfileSlotCount; ++k)
        list.push_back(AppSettings.GetProfileShowList(k));
    return list;
}

// Runs the pending profile action at once, as timer 60 would.
void RunAction(CVexmoDlg& dlg, int slot, int action)
{
    // Actions as these tests use them: 0 imports, 1 exports, 2 renames, 3 removes and 4 adds. The
    // request only arms the timer, so the helper fires the timer itself and checks that it
    // stopped.
    dlg.RequestProfileAction(kIdFirstProfileTab + static_cast<std::uint32_t>(slot), action);
    QVERIFY(dlg.IsTimerRunning(kTimerProfileAction));
    dlg.OnTimer(kTimerProfileAction);
    QVERIFY(!dlg.IsTimerRunning(kTimerProfileAction));
}

// Answers a name dialog by typing `name` and pressing Enter.
int TypeName(QDialog& dialog, const QString& name)
{
    // Any other dialog gets the answer 0.
    auto* names = qobject_cast<CProfileNameDlg*>(&dialog);
    if (!names)
        return 0;
    names->show();
    names->Edit()->setText(name);
    // Enter goes through the dialog's own key handling, so result() reports what the dialog itself
    // decided.
    QTest::keyClick(names->Edit(), Qt::Key_Return);
    return names->result();
}

// A record equal to `a` except for what a profile file does not carry (the macro's identity and
// loop settings of each button), which come from `b`.
ProfileRecord WithLoopsOf(ProfileRecord a, const ProfileRecord& b)
{
    // Only the loop type, the loop count and the macro index of each key slot are taken from b;
    // everything else stays as in a.
    for (std::size_t k = 0; k < a.KeySlots.size(); ++k) {
        a.KeySlots[k].Macro.MacroKeyLoopType = b.KeySlots[k].Macro.MacroKeyLoopType;
        a.KeySlots[k].Macro.MacroKeyLoopNum = b.KeySlots[k].Macro.MacroKeyLoopNum;
        a.KeySlots[k].Macro.MacroKeyIndex = b.KeySlots[k].Macro.MacroKeyIndex;
    }
    return a;
}

} // namespace

class TestProfileActions : public QObject {
    Q_OBJECT

private:
    // A single rig serves every test, and init() resets it so that settings, profiles and files
    // start fresh each time.
    MainWindowRig f_;

private slots:
    // Resources are loaded once for the whole run.
    void initTestCase() { InitResources(); }

    void init() { f_.Reset(); }

    void removeTheSecondOfThreeThenAdd()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        // The rig starts with three profiles shown and the show list in slot order.
        auto dlg = f_.Start(&backend);
        QCOMPARE(AppSettings.GetProfileShowCount(), 3);
        QCOMPARE(ShowList(), (std::vector<int>{0, 1, 2, 3, 4}));

        // Removing slot 1 moves it to the end of the list and leaves two shown.
        RunAction(*dlg, 1, 3);
        QCOMPARE(ShowList(), (std::vector<int>{0, 2, 3, 4, 1}));
        QCOMPARE(AppSettings.GetProfileShowCount(), 2);
        // Controls 2050 to 2052 are the tabs of slots 1 to 3, so only slot 2's tab remains shown.
        QVERIFY(!dlg->GetControl(2050)->Shown);
        QVERIFY(dlg->GetControl(2051)->Shown);
        QVERIFY(!dlg->GetControl(2052)->Shown);
        // Reading the settings back from the data folder proves the change was written, not only
        // held in memory.
        SettingsStore saved(f_.Data().toStdU16String());
        QVERIFY(saved.Read());
        QCOMPARE(saved.GetProfileShowCount(), 2);
        QCOMPARE(saved.GetProfileShowList(4), 1);

        // Add: the slot at list position 2 (slot 3) is reset and shown under the typed name.
        ProfileTable[3].PollingRateValue = {0, 0, 0};
        SetProfileName(ProfileTable[3], u"old");
        QString typed;
        f_.answer = [&](QDialog& d) { return TypeName(d, QStringLiteral("Desk")); };
        // Clicking the list's add row only records action 4; firing the timer then runs it.
        SendMessage(dlg.get(), kMsgProfileList, NotifyClick, kProfileListAddRow);
        QCOMPARE(dlg->ProfileAction, 4);
        dlg->OnTimer(kTimerProfileAction);
        QCOMPARE(AppSettings.GetProfileShowCount(), 3);
        ProfileRecord expected;
        FillDefaults(expected, 0);
        SetProfileName(expected, u"Desk");
        QCOMPARE(ProfileTable[3], expected);
        QVERIFY(dlg->GetControl(2052)->Shown);
        QCOMPARE(dlg->GetControl(2052)->Title, QStringLiteral("Desk"));
        ProfileRecord onDisk;
        // The slot's profile file on disk carries the new name as well.
        QVERIFY(ReadProfileRecord(onDisk, f_.ProfilePath(3).toStdU16String()));
        QCOMPARE(GetProfileName(onDisk), std::u16string(u"Desk"));
        QVERIFY(saved.Read());
        QCOMPARE(saved.GetProfileShowCount(), 3);
    }

    void refusedActionsChangeNothing_data()
    {
        QTest::addColumn<int>("showCount");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("answer"); // what the dialog answers (name dialogs: 2 cancel)
        QTest::addColumn<int>("notice"); // language text of the notice; 0 for none
        // In each row the action is refused or cancelled, so the profiles and the config file must
        // stay byte-for-byte the same.
        QTest::newRow("remove the profile in use") << 3 << 0 << 3 << 1 << 152;
        QTest::newRow("add with all five shown") << 5 << 0 << 5 << 1 << 145;
        QTest::newRow("add cancelled") << 3 << 0 << 4 << 2 << 0;
        QTest::newRow("rename cancelled") << 3 << 1 << 2 << 2 << 0;
        // With only two profiles shown, slot 3 is hidden.
        QTest::newRow("remove a slot that is not shown") << 2 << 3 << 3 << 1 << 0;
    }

    void refusedActionsChangeNothing()
    {
        QFETCH(int, showCount);
        QFETCH(int, slot);
        QFETCH(int, action);
        QFETCH(int, answer);
        QFETCH(int, notice);
        AppSettings.SetProfileShowCount(showCount);
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        // Set again and written after start, so the config file holds this count before its
        // snapshot is taken.
        AppSettings.SetProfileShowCount(showCount);
        AppSettings.Write();
        const auto profiles = ProfileTable;
        const QByteArray settings = ReadBytes(f_.Data() + "config/config.ini");
        f_.answer = [&](QDialog&) { return answer; };
        RunAction(*dlg, slot, action);
        QCOMPARE(ProfileTable, profiles);
        QCOMPARE(ReadBytes(f_.Data() + "config/config.ini"), settings);
        // Expects exactly the listed notice, or no notice at all.
        QCOMPARE(f_.notices, notice ? QStringList{Text(notice)} : QStringList{});
    }

    void badProfileOrderInTheSettingsHidesNoOtherControl()
    {
        // -48 and 13 are the offsets of the exit and the macro manager button from the first
        // profile button.
        SettingsStore store(f_.Data().toStdU16String());
        QVERIFY(store.Read());
        // Among the hidden places, where they would be hidden; the profile in use is hidden too.
        store.SetProfileShowList(3, -48);
        store.SetProfileShowList(4, 13);
        store.SetCurrentProfile(4);
        QVERIFY(store.Write());
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        // Those controls stay shown, the show list falls back to slot order, and profile 0 becomes
        // current.
        QVERIFY(dlg->GetControl(kIdExit)->Shown);
        QVERIFY(dlg->GetControl(kIdMacroManager)->Shown);
        QCOMPARE(ShowList(), (std::vector<int>{0, 1, 2, 3, 4}));
        QCOMPARE(AppSettings.GetProfileShowCount(), 3);
        QCOMPARE(CurrentProfileIndex, 0);
        for (int slot = 0; slot < kProfileSlotCount; ++slot)
            QCOMPARE(dlg->GetControl(kIdFirstProfileTab + std::uint32_t(slot))->Shown, slot < 3);
    }

    void namesSurviveARestart_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Names made to test the file's line format and its encoding.
        QTest::newRow("equals signs") << "a=b==c=" << "a=b==c=";
        // This name holds characters outside the BMP, so its surrogate pairs must survive saving
        // and loading.
        QTest::newRow("outside the BMP") << QString::fromUtf8("Maus \xF0\x9F\x90\xAD \xF0\x9D\x84\x9E") << QString::fromUtf8("Maus \xF0\x9F\x90\xAD \xF0\x9D\x84\x9E");
        QTest::newRow("very long") << QString(5000, QLatin1Char('x')) << QString(5000, QLatin1Char('x'));
        QTest::newRow("spaces at the ends") << "  padded  " << "  padded  ";
    }

    void namesSurviveARestart()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        {
            SimMouse mouse;
            SimHidBackend backend(mouse);
            auto dlg = f_.Start(&backend);
            f_.answer = [&](QDialog& d) { return TypeName(d, typed); };
            // Renames slot 2 through the name dialog.
            RunAction(*dlg, 2, 2);
            QCOMPARE(QString::fromStdU16String(GetProfileName(ProfileTable[2])), kept);
        }
        // The next start reads them back from the files.
        AppSettings = SettingsStore();
        ProfileTable = {};
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        QCOMPARE(QString::fromStdU16String(GetProfileName(ProfileTable[2])), kept);
        // Tab 2051, which belongs to slot 2, shows the restored name.
        QCOMPARE(dlg->GetControl(2051)->Title, kept);
    }

    void aNameWithALineBreakStaysOneLine()
    {
        // Pasted text may carry line breaks; the file keeps each name on its line.
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        // Set directly, without the dialog, so the line break reaches the save.
        SetProfileName(ProfileTable[1], u"two\nlines");
        dlg->SaveAll();
        ProfileRecord onDisk = ProfileTable[1];
        // Starts from the in-memory record, so only what the file holds can overwrite it.
        QVERIFY(ReadProfileRecord(onDisk, f_.ProfilePath(1).toStdU16String()));
        // The line break is stored as a space, keeping the name on a single line.
        QCOMPARE(GetProfileName(onDisk), std::u16string(u"two lines"));
    }

    void emptyNameIsRefusedAndTheDialogStays()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        const auto before = ProfileTable[1];
        int rounds = 0;
        QString shownName;
        int caret = -1;
        f_.answer = [&](QDialog& d) {
            auto* names = qobject_cast<CEditProfileDlg*>(&d);
            if (!names)
                return 1; // the attention dialog
            names->show();
            shownName = names->Edit()->text();
            caret = names->Edit()->cursorPosition();
            // With an empty name, Enter must leave the dialog open, store nothing, and raise
            // notice 147.
            names->Edit()->clear();
            QTest::keyClick(names->Edit(), Qt::Key_Return);
            ++rounds;
            // Still open, nothing stored; then a click on OK with a name.
            if (names->result() != 0 || !names->isVisible() || ProfileTable[1] != before)
                return -1;
            names->Edit()->setText(QStringLiteral("Work"));
            // Clicks OK through the dialog's own mouse handlers: a move, a press with the
            // left-button flag, then a release at the button's centre.
            const QPoint ok = names->GetControl(CProfileNameDlg::kConfirmId)->Rect.ToQRect().center();
            names->OnMouseMove(0, ok);
            names->OnLButtonDown(kMkLButton, ok);
            names->OnLButtonUp(0, ok);
            return names->result();
        };
        RunAction(*dlg, 1, 2);
        QCOMPARE(shownName, QString::fromStdU16String(GetProfileName(before)));
        // The caret starts at the end of the name already in the field.
        QCOMPARE(caret, shownName.size());
        QCOMPARE(rounds, 1);
        QCOMPARE(f_.notices, QStringList{Text(147)});
        QCOMPARE(GetProfileName(ProfileTable[1]), std::u16string(u"Work"));
    }

    void exportThenImportIntoAnotherSlot()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        // Waits for the start-up apply to finish, so it does not mix with what follows.
        QTRY_VERIFY_WITH_TIMEOUT(dlg->ApplyCount >= 1 && !dlg->IsTimerRunning(kTimerApply), 2000);
        ProfileRecord& source = ProfileTable[2];
        SetProfileName(source, u"Source");
        source.PollingRateValue = {1, 0, 0};
        source.DPIOffOnFlagValue = 0x1D;
        source.XYSettingValue[3] = 40;
        source.KeySlots[2].KeyName = u"Macro: x";
        source.KeySlots[2].Macro.MacroKeyLoopType = 4;
        source.KeySlots[2].Macro.MacroKeyLoopNum = 7;
        // Gives the target its own loop type, so the import can be shown to keep it.
        ProfileTable[0].KeySlots[2].Macro.MacroKeyLoopType = 1;

        const QString file = f_.home->path() + "/exported.psf";
        std::vector<FileDialogRequest> asked;
        f_.chooseFile = [&](const FileDialogRequest& request) {
            asked.push_back(request);
            return file;
        };
        // Exporting slot 2 asks for one save file and suggests the profile's name in the current
        // folder.
        RunAction(*dlg, 2, 1);
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked[0].kind, FileDialogRequest::Kind::Save);
        QCOMPARE(asked[0].title, Text(143));
        QCOMPARE(asked[0].filter, QStringLiteral("psf file(*.psf)"));
        QCOMPARE(asked[0].defaultSuffix, QStringLiteral("psf"));
        QCOMPARE(asked[0].fileName, QStringLiteral("Source.psf"));
        QCOMPARE(asked[0].folder, QDir::currentPath());
        QVERIFY(QFile::exists(file));

        // Into the profile in use.
        const QByteArray slot0File = ReadBytes(f_.ProfilePath(0));
        mouse.ClearLog();
        // Imports into slot 0, the profile in use.
        RunAction(*dlg, 0, 0);
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[1].kind, FileDialogRequest::Kind::Open);
        QCOMPARE(asked[1].title, Text(142));
        QVERIFY(f_.notices.isEmpty());
        // Equal but for the loop settings, which stay the target's own; its file says so.
        QCOMPARE(ProfileTable[0], WithLoopsOf(source, ProfileTable[0]));
        QCOMPARE(ProfileTable[0].KeySlots[2].Macro.MacroKeyLoopType, 1);
        QVERIFY(ReadBytes(f_.ProfilePath(0)) != slot0File);
        ProfileRecord onDisk = ProfileTable[0];
        QVERIFY(ReadProfileRecord(onDisk, f_.ProfilePath(0).toStdU16String()));
        // The rewritten file reads back exactly as the record in memory.
        QCOMPARE(onDisk, ProfileTable[0]);
        // Tab 2049, which belongs to slot 0, shows the imported name.
        QCOMPARE(dlg->GetControl(2049)->Title, QStringLiteral("Source"));
    }

    void importReachesTheMouseWhenItIsTheProfileInUse_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("inUse");
        QTest::newRow("the profile in use") << 0 << true;
        QTest::newRow("a shown profile not in use") << 1 << false;
        QTest::newRow("a hidden profile") << 4 << false;
    }

    void importReachesTheMouseWhenItIsTheProfileInUse()
    {
        QFETCH(int, slot);
        QFETCH(bool, inUse);
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        QTRY_VERIFY_WITH_TIMEOUT(dlg->ApplyCount >= 1 && !dlg->IsTimerRunning(kTimerApply), 2000);
        // The file starts from the slot's own record, with its name, polling rate and one XY value
        // changed.
        ProfileRecord file = ProfileTable[slot];
        SetProfileName(file, u"Imported");
        file.PollingRateValue = {1, 0, 0};
        file.XYSettingValue[0] = 12;
        const QString path = f_.home->path() + "/imported.psf";
        QVERIFY(WriteProfileRecord(file, path.toStdU16String()));
        f_.chooseFile = [&](const FileDialogRequest&) { return path; };
        // Clearing the log and the state makes only traffic caused by the import visible.
        mouse.ClearLog();
        mouse.ClearState();

        RunAction(*dlg, slot, 0);
        QCOMPARE(GetProfileName(ProfileTable[slot]), std::u16string(u"Imported"));
        if (!inUse) {
            // The mouse holds the profile in use, which did not change.
            QVERIFY(!dlg->IsTimerRunning(kTimerApply));
            QVERIFY(MainWindowRig::Sent(*dlg));
            QVERIFY(mouse.Log().empty());
            return;
        }
        // Shown, and the whole profile armed for the mouse as a switch does.
        QCOMPARE(dlg->GetControl(kIdFirstProfileTab)->Title, QStringLiteral("Imported"));
        QVERIFY(dlg->IsTimerRunning(kTimerApply));
        // The PollingRateValue {1, 0, 0} set above is expected to reach the mouse as interval 4.
        QTRY_VERIFY_WITH_TIMEOUT(mouse.State().interval == std::optional<uint8_t>(4), 2000);
    }

    void profileMacroIdentitiesAreNotGivenAgain_data()
    {
        QTest::addColumn<bool>("atStart"); // the profile file is there at start, or imported later
        QTest::newRow("at start") << true;
        QTest::newRow("by an import") << false;
    }

    void profileMacroIdentitiesAreNotGivenAgain()
    {
        QFETCH(bool, atStart);
        // No library file: its counter starts again at 1, while a profile plays macro 7.
        MainMacroLibrary.ClearLibrary();
        MainMacroLibrary.NextMacroKeyIndex = 1;
        ProfileRecord file;
        FillDefaults(file, 2);
        KeySlot& button = file.KeySlots[3];
        button.KeyName = u"Macro: lost";
        button.KeyValue = {0x90, 0x21, 0x00};
        button.MacroKeyIndex = 7;
        button.Macro.MacroKeyIndex = 7;
        // Either slot 2's own file, present at start, or an outside file imported later.
        const QString path = atStart ? f_.ProfilePath(2) : f_.home->path() + "/macro.psf";
        QVERIFY(WriteProfileRecord(file, path.toStdU16String()));

        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        if (!atStart) {
            // No import has happened yet, so the counter is still 1.
            QCOMPARE(MainMacroLibrary.NextMacroKeyIndex, 1u);
            f_.chooseFile = [&](const FileDialogRequest&) { return path; };
            RunAction(*dlg, 2, 0);
        }
        QCOMPARE(ProfileTable[2].KeySlots[3].MacroKeyIndex, 7u);
        MacroLocation where = MacroLocation::None();
        // The next new macro must get 8: loading or importing a profile that uses 7 moves the
        // counter past it.
        QCOMPARE(MainMacroLibrary.AddMacroKey(u"new", where), AddResult::Added);
        QCOMPARE(MainMacroLibrary.ItemAt(where)->key->MacroKeyIndex, 8u);
        // Empties the global library so later tests start clean.
        MainMacroLibrary.ClearLibrary();
    }

    void failedImportKeepsTheSlotAndItsFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // written as the file; "<none>" for no file, "<dir>" a folder
        // A valid file: the UTF-16 byte order mark followed by the formatted text's code units.
        const QByteArray good = [] {
            const std::u16string text = FormatProfileFile(ProfileTable[0]);
            return QByteArray("\xFF\xFE", 2) +
                   QByteArray(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size() * 2));
        }();
        QTest::newRow("no such file") << QByteArray("<none>");
        QTest::newRow("a folder") << QByteArray("<dir>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << good.left(good.size() / 2);
        // Dropping 3 bytes ends the file partway through a 2-byte code unit.
        QTest::newRow("cut inside a character") << good.left(good.size() - 3);
        // The same text as UTF-8, without the byte order mark.
        QTest::newRow("UTF-8 text") << QString::fromUtf16(reinterpret_cast<const char16_t*>(good.constData() + 2), (good.size() - 2) / 2).toUtf8();
        QTest::newRow("not a profile") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        // More than 3 MiB is appended to a valid file.
        QTest::newRow("far too long") << good + QByteArray(3 << 20, 'A');
        // About 2 MiB with no line break.
        QTest::newRow("one endless line") << QByteArray("\xFF\xFE", 2) + QByteArray(2 << 20, 'a');
    }

    void failedImportKeepsTheSlotAndItsFile()
    {
        QFETCH(QByteArray, content);
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        SetProfileName(ProfileTable[2], u"Mine");
        // Saved so the slot's file holds "Mine" before the failed import.
        dlg->SaveAll();
        const ProfileRecord before = ProfileTable[2];
        const QByteArray slotFile = ReadBytes(f_.ProfilePath(2));

        const QString path = f_.home->path() + "/bad.psf";
        if (content == "<dir>") {
            // The chosen path is a folder, not a file.
            QVERIFY(QDir().mkpath(path));
        } else if (content != "<none>") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        f_.chooseFile = [&](const FileDialogRequest&) { return path; };
        RunAction(*dlg, 2, 0);
        QCOMPARE(ProfileTable[2], before);
        QCOMPARE(ReadBytes(f_.ProfilePath(2)), slotFile);
        // Every failure shows notice 283 and leaves both the slot and its file unchanged.
        QCOMPARE(f_.notices, QStringList{Text(283)});
    }

    void cancelledFileDialogsDoNothing()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        const auto profiles = ProfileTable;
        const QByteArray slotFile = ReadBytes(f_.ProfilePath(1));
        int asked = 0;
        f_.chooseFile = [&](const FileDialogRequest&) {
            ++asked;
            return QString();
        };
        // An empty path counts as a cancel; import and export each ask once and change nothing.
        RunAction(*dlg, 1, 0);
        RunAction(*dlg, 1, 1);
        QCOMPARE(asked, 2);
        QCOMPARE(ProfileTable, profiles);
        QCOMPARE(ReadBytes(f_.ProfilePath(1)), slotFile);
        QVERIFY(f_.notices.isEmpty());
    }

    void exportThatCannotBeWrittenSaysSo()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        const QString path = f_.home->path() + "/no/such/folder/x.psf";
        f_.chooseFile = [&](const FileDialogRequest&) { return path; };
        // The folder does not exist, so the export writes no file and shows notice 286.
        RunAction(*dlg, 0, 1);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(f_.notices, QStringList{Text(286)});
    }

    void profileListAndActionMenu()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        SetProfileName(ProfileTable[2], u"Third");
        // Pushes the new name into the window so that the list shows "Third".
        dlg->ApplyProfileToWindow();

        // Button 3502 opens the list above itself: the caption, the three shown profiles, add.
        const QPoint button = dlg->GetControl(kIdProfileList)->Rect.ToQRect().center();
        QTest::mouseMove(dlg.get(), button);
        QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, button);
        QPointer<CWndPopup> opened = dlg->PopupSlots[kPopupSlotMainList];
        auto* list = qobject_cast<CComboProfilePopup*>(opened.data());
        QVERIFY(list);
        QStringList rows;
        for (const auto& row : list->Rows())
            rows << QStringLiteral("%1:%2").arg(row.id).arg(row.text);
        // Each row as id:text: the caption, the three shown profiles, then the add row with id 7.
        QCOMPARE(rows, (QStringList{"1:" + Text(10), "2:" + Text(85), "3:" + Text(86), "4:Third", "7:" + Text(200)}));
        // The list's bottom edge sits directly above the top of the list button, in global
        // coordinates.
        QCOMPARE(list->geometry().bottom() + 1, dlg->mapToGlobal(QPoint(0, dlg->GetControl(kIdProfileList)->Rect.top)).y());
        QCOMPARE(list->RowAt(5, 5), 0); // the caption is not a choice

        // A right click on the third entry opens the action menu beside it; the list stays.
        const QPoint third = list->RowRect(4).ToQRect().center();
        // RowRect takes the row id, so id 4 is "Third" in slot 2; its menu gets 2051, the tab of
        // slot 2.
        QTest::mouseClick(list, Qt::RightButton, {}, third);
        auto* menu = qobject_cast<CProfileRKeyPopup*>(dlg->PopupSlots[kPopupSlotProfileMenu].data());
        QVERIFY(menu);
        QCOMPARE(menu->PopupParam, 2051);
        QCOMPARE(menu->Rows().size(), std::size_t(4));
        QCOMPARE(menu->Rows()[3].text, Text(93));
        // A list-closed message that arrives while its menu is open leaves the list open.
        SendMessage(dlg.get(), kMsgProfileListClosed, kIdProfileList, kPopupKindProfileList);
        QVERIFY(dlg->PopupSlots[kPopupSlotMainList]);

        // Choosing "rename" closes both and runs the rename for slot 2 100 ms later.
        f_.answer = [&](QDialog& d) { return TypeName(d, QStringLiteral("Renamed")); };
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->RowRect(3).ToQRect().center());
        QVERIFY(!dlg->PopupSlots[kPopupSlotMainList] && !dlg->PopupSlots[kPopupSlotProfileMenu]);
        QCOMPARE(dlg->ProfileActionSlot, 2);
        QCOMPARE(dlg->ProfileAction, 2);
        // The rename runs on the timer, so the test waits for the name to change.
        QTRY_COMPARE_WITH_TIMEOUT(GetProfileName(ProfileTable[2]), std::u16string(u"Renamed"), 2000);
        QTRY_VERIFY(opened.isNull());

        // A click on an entry switches to that profile; a lost activation closes the list.
        QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, button);
        list = qobject_cast<CComboProfilePopup*>(dlg->PopupSlots[kPopupSlotMainList].data());
        QVERIFY(list);
        // Row id 3 is slot 1; choosing it makes slot 1 current, arms an apply and closes the list.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->RowRect(3).ToQRect().center());
        QCOMPARE(CurrentProfileIndex, 1);
        QVERIFY(dlg->IsTimerRunning(kTimerApply));
        QVERIFY(!dlg->PopupSlots[kPopupSlotMainList]);
        QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, button);
        QVERIFY(dlg->PopupSlots[kPopupSlotMainList]);
        SendMessage(dlg.get(), kMsgProfileListClosed, kIdProfileList, kPopupKindProfileList);
        QVERIFY(!dlg->PopupSlots[kPopupSlotMainList]);

        // A right click on a profile button opens the menu too; removing the profile in use is
        // refused there.
        CControlBase* tab = dlg->GetControl(2050);
        // A right click on slot 1's tab opens the menu at the tab's top-right corner.
        SendMessage(dlg.get(), 2050, 2050, NotifyRightClick);
        menu = qobject_cast<CProfileRKeyPopup*>(dlg->PopupSlots[kPopupSlotProfileMenu].data());
        QVERIFY(menu);
        QCOMPARE(menu->pos(), dlg->mapToGlobal(QPoint(tab->Rect.right, tab->Rect.top)));
        // Slot 1 is now the profile in use, so removing it from the menu is refused with notice
        // 152.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->RowRect(4).ToQRect().center());
        dlg->OnTimer(kTimerProfileAction);
        QCOMPARE(f_.notices, QStringList{Text(152)});
        SelectProfileBack(*dlg);
    }

    void escapeClosesTheProfileListAndItsMenu()
    {
        // The window runs with no backend at all.
        auto dlg = f_.Start(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        // The list button's click, as the button reports it.
        auto openList = [&] { SendMessage(dlg.get(), kIdProfileList, kIdProfileList, NotifyClick); };

        // Escape in the action menu closes it and the list it came from.
        openList();
        QPointer<CWndPopup> list = dlg->PopupSlots[kPopupSlotMainList];
        QVERIFY(list);
        // Right-clicking row id 2, which is slot 0, opens the action menu.
        QTest::mouseClick(list.data(), Qt::RightButton, {}, static_cast<CComboProfilePopup*>(list.data())->RowRect(2).ToQRect().center());
        QPointer<CWndPopup> menu = dlg->PopupSlots[kPopupSlotProfileMenu];
        QVERIFY(menu);
        QTest::keyClick(menu.data(), Qt::Key_Escape);
        QVERIFY(!dlg->PopupSlots[kPopupSlotMainList] && !dlg->PopupSlots[kPopupSlotProfileMenu]);
        // Both windows are deleted later, so the test waits.
        QTRY_VERIFY(list.isNull() && menu.isNull());

        // Escape in the list alone closes it; nothing is chosen.
        openList();
        list = dlg->PopupSlots[kPopupSlotMainList];
        QVERIFY(list);
        QTest::keyClick(list.data(), Qt::Key_Escape);
        QVERIFY(!dlg->PopupSlots[kPopupSlotMainList]);
        QCOMPARE(CurrentProfileIndex, 0);
        // Nothing was chosen, so no profile action is pending.
        QVERIFY(!dlg->IsTimerRunning(kTimerProfileAction));
        QVERIFY(dlg->isVisible());
    }

private:
    // Switches back to profile 0, the one in use at start.
    static void SelectProfileBack(CVexmoDlg& dlg) { dlg.SelectProfile(0); }
};

QTEST_MAIN(TestProfileActions)
#include "test_profile_actions.moc"
