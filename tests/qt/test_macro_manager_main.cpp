// SPDX-License-Identifier: GPL-2.0-or-later
// The macro manager opened from the real main window: a macro made and recorded there is saved,
// read back into the main library when the manager closes, and queued for the mouse; a Cancel
// goes the same way with the library as the manager found it.

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/settings_store.h"
#include "device/device_link.h"
#include "device/macro_download.h"
#include "gui/macros/macro_manager_dlg.h"
#include "gui/macros/macro_value_dialogs.h"
#include "gui/main/main_ids.h"
#include "gui/main/vexmo_dlg.h"
#include "main_window_rig.h"
#include "macros/macro_library_file.h"
#include "macros/macro_model.h"
#include "resources/init_resources.h"
#include "ui/check_button.h"
#include "ui/attention_dlg.h"
#include "ui/dialog_keys.h"

#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace vexmo;

namespace {

// While it lives, no file of this process grows past `bytes`: writes beyond fail, as on a full
// disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ {};
    void (*savedSignal_)(int) = nullptr;
};

std::vector<std::u16string> TopLevelNames(const MacroLibrary& library)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < MacroLocation::kListSize; ++i)
        if (const MacroItem* item = library.ItemAt(MacroLocation::Level0(i)); item && !item->IsFree())
            names.push_back(item->MacroItemName.str());
    return names;
}

} // namespace

class TestMacroManagerMain : public QObject {
    Q_OBJECT

private:
    vexmo::test::MainWindowRig rig_;

    // Answers the modal dialogs of the main window: the name dialog of a new macro with `name`,
    // and each macro manager it opens (counted in `managers`) with `inManager`.
    void AnswerManagers(const QString& name, int& managers, std::function<void(CMacroManagerDlg&)> inManager)
    {
        rig_.answer = [&managers, name, inManager](QDialog& dialog) {
            if (auto* nameDlg = qobject_cast<CMacroKeyOrFolderNameDlg*>(&dialog)) {
                nameDlg->OnInitDialog();
                nameDlg->Edit()->setText(name);
                nameDlg->Accept();
                return nameDlg->result();
            }
            auto* manager = qobject_cast<CMacroManagerDlg*>(&dialog);
            if (!manager)
                return int(kIdOk);
            ++managers;
            manager->OnInitDialog();
            inManager(*manager);
            return manager->result();
        };
    }

private slots:
    void initTestCase()
    {
        InitResources();
        QVERIFY(rig_.home->isValid());
    }

    void managerFromTheMainWindow()
    {
        int managers = 0;
        AnswerManagers(QStringLiteral("Mine"), managers, [](CMacroManagerDlg& dialog) {
            CMacroManagerDlg* manager = &dialog;
            SendMessage(manager, CMacroManagerDlg::kNewMacroId, 0, NotifyClick);
            auto* record = static_cast<CCheckButton*>(manager->GetControl(CMacroManagerDlg::kRecordId));
            record->Checked = true;
            SendMessage(manager, CMacroManagerDlg::kRecordId, 0, NotifyClick);
            // A press and a release of A through the main window's keyboard hook, 150 ms apart
            // by the platform's time of each event.
            for (const auto& [type, time] : {std::pair{QEvent::KeyPress, 100}, std::pair{QEvent::KeyRelease, 250}}) {
                QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                key.setTimestamp(time);
                QCoreApplication::sendEvent(manager, &key);
            }
            record->Checked = false;
            SendMessage(manager, CMacroManagerDlg::kRecordId, 0, NotifyClick);
            // Changed after the recording's save: only the close writes it.
            manager->CurrentMacro()->MacroKeyLoopNum = 7;
            SendMessage(manager, CMacroManagerDlg::kCloseId, 0, NotifyClick);
        });
        const auto window = rig_.Start(nullptr);
        CVexmoDlg& main = *window;
        QVERIFY(main.isVisible());
        // Without a mouse nothing is applied; the manager's close must arm the apply again.
        main.KillTimer(kTimerApply);
        const uint32_t counter = MainMacroLibrary.NextMacroKeyIndex;

        SendMessage(&main, kIdMacroManager, 0, NotifyClick);
        QCOMPARE(managers, 1);
        // What the main library holds now was read back from the file the manager wrote.
        const MacroItem* item = MainMacroLibrary.ItemAt(MacroLocation::Level0(0));
        QVERIFY(item && item->IsMacro());
        QVERIFY(item->MacroItemName == u"Mine");
        QCOMPARE(item->key->MacroKeyIndex, counter);
        QCOMPARE(item->key->ActionCount, 3u);
        QCOMPARE(item->key->GetAction(1), MacroAction::Delay(150));
        QCOMPARE(item->key->MacroKeyLoopNum, 7);
        QCOMPARE(CurrentMacroSelection, MacroLocation::None());
        MacroLibrary onDisk;
        QVERIFY(ReadMacroLibraryFile(MacroLibraryFilePath(DataFolder), onDisk));
        QCOMPARE(onDisk.NextMacroKeyIndex, counter + 1);
        QCOMPARE(main.Caches.MacroRefreshPending, 1);
        QVERIFY(main.IsTimerRunning(kTimerApply));
    }

    void failedSaveAtTheCloseKeepsTheEdits_data()
    {
        QTest::addColumn<bool>("atExit"); // the retry that writes the file: at exit, or at the next close
        QTest::newRow("saved when the manager next closes") << false;
        QTest::newRow("saved at exit") << true;
    }

    void failedSaveAtTheCloseKeepsTheEdits()
    {
        QFETCH(bool, atExit);
        const std::u16string path =
            (rig_.Data() + "config/MacroLibraryFile.mlf").toStdU16String();
        MacroLibrary old;
        MacroLocation at = MacroLocation::None();
        old.AddMacroKey(u"Old", at);
        QVERIFY(WriteMacroLibraryFile(path, old, MacroLocation::None()));

        int managers = 0;
        const QStringList& notices = rig_.notices;
        rig_.notices.clear();
        AnswerManagers(QStringLiteral("Kept"), managers, [&managers](CMacroManagerDlg& manager) {
            if (managers == 1) {
                SendMessage(&manager, CMacroManagerDlg::kNewMacroId, 0, NotifyClick);
                // The library with two macros does not fit: the close's save fails.
                FileSizeLimit full(4096);
                SendMessage(&manager, CMacroManagerDlg::kCloseId, 0, NotifyClick);
            } else {
                SendMessage(&manager, CMacroManagerDlg::kCloseId, 0, NotifyClick);
            }
        });
        auto main = rig_.Start(nullptr);
        main->KillTimer(kTimerApply);
        QCOMPARE(TopLevelNames(MainMacroLibrary), (std::vector<std::u16string>{u"Old"}));

        SendMessage(main.get(), kIdMacroManager, 0, NotifyClick);
        QCOMPARE(managers, 1);
        // The edit stays, the file is as it was, and the user is told.
        const std::vector<std::u16string> both{u"Old", u"Kept"};
        QCOMPARE(TopLevelNames(MainMacroLibrary), both);
        MacroLibrary onDisk;
        QVERIFY(ReadMacroLibraryFile(path, onDisk));
        QCOMPARE(TopLevelNames(onDisk), (std::vector<std::u16string>{u"Old"}));
        QCOMPARE(notices, QStringList{QString::fromStdU16String(LanguageTexts[300])});
        QVERIFY(!LanguageTexts[300].empty());
        // The buttons take their macros from the library as it is in memory.
        QCOMPARE(main->Caches.MacroRefreshPending, 1);
        QVERIFY(main->IsTimerRunning(kTimerApply));

        if (atExit) {
            main.reset();
        } else {
            SendMessage(main.get(), kIdMacroManager, 0, NotifyClick);
            QCOMPARE(managers, 2);
            QCOMPARE(notices.size(), 1);
            QCOMPARE(TopLevelNames(MainMacroLibrary), both);
        }
        QVERIFY(ReadMacroLibraryFile(path, onDisk));
        QCOMPARE(TopLevelNames(onDisk), both);
        main.reset();
        MainMacroLibrary.ClearLibrary();
    }

    // A macro that a button of another profile plays is deleted in the manager (only the
    // current profile's are kept from it), then the manager ends.
    void deletedMacroAfterCloseOrCancel_data()
    {
        QTest::addColumn<std::uint32_t>("button");
        QTest::addColumn<bool>("playsAgain");
        QTest::newRow("close: the button loses it") << CMacroManagerDlg::kCloseId << false;
        QTest::newRow("Cancel: the button plays it again") << CMacroManagerDlg::kCancelId << true;
    }

    void deletedMacroAfterCloseOrCancel()
    {
        QFETCH(std::uint32_t, button);
        QFETCH(bool, playsAgain);
        const std::u16string path = MacroLibraryFilePath(rig_.Data().toStdU16String());
        MacroLibrary old;
        MacroLocation at = MacroLocation::None();
        old.AddMacroKey(u"Burst", at);
        old.ItemAt(at)->key->InsertAction(0, MacroAction::Key(0x41, false));
        old.ItemAt(at)->key->InsertAction(1, MacroAction::Key(0x41, true));
        const std::uint32_t identity = old.ItemAt(at)->key->MacroKeyIndex;
        QVERIFY(WriteMacroLibraryFile(path, old, MacroLocation::None()));

        int managers = 0;
        rig_.notices.clear();
        AnswerManagers(QString(), managers, [button](CMacroManagerDlg& manager) {
            CurrentMacroSelection = MacroLocation::Level0(0);
            SendMessage(&manager, CMacroManagerDlg::kDeleteItemId, 0, NotifyClick);
            SendMessage(&manager, button, 0, NotifyClick);
        });
        auto main = rig_.Start(nullptr);
        main->KillTimer(kTimerApply);
        SendMessage(main.get(), kIdMacroManager, 0, NotifyClick);
        QCOMPARE(managers, 1);

        // The delete was confirmed; the Cancel asked whether to discard it, and did.
        QStringList asked{QString::fromStdU16String(LanguageTexts[232])};
        if (button == CMacroManagerDlg::kCancelId)
            asked << QString::fromStdU16String(LanguageTexts[480]);
        QCOMPARE(rig_.notices, asked);
        MacroLibrary onDisk;
        QVERIFY(ReadMacroLibraryFile(path, onDisk));
        QCOMPARE(FindLibraryMacro(onDisk, identity).IsNone(), !playsAgain);
        // Either way the main window took the library back from the file and will give the
        // buttons their macros afresh.
        QCOMPARE(FindLibraryMacro(MainMacroLibrary, identity).IsNone(), !playsAgain);
        QCOMPARE(main->Caches.MacroRefreshPending, 1);
        QVERIFY(main->IsTimerRunning(kTimerApply));

        ProfileRecord other;
        other.KeySlots[4].KeyValue = {KeyTypeMacro, 0x21, 0};
        other.KeySlots[4].MacroKeyIndex = identity;
        DeviceCaches caches;
        caches.MacroRefreshPending = 1;
        AssignDownloadIndexes(other, caches, MainMacroLibrary);
        QCOMPARE(other.KeySlots[4].KeyValue[0] == KeyTypeMacro, playsAgain);
        if (playsAgain)
            QCOMPARE(other.KeySlots[4].Macro.UsedActions(), 2u);
        main.reset();
        MainMacroLibrary.ClearLibrary();
    }
};

QTEST_MAIN(TestMacroManagerMain)
#include "test_macro_manager_main.moc"
