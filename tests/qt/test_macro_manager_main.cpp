// The macro manager opened from the real main window: a macro made and recorded there is saved,
// read back into the main library when the manager closes, and queued for the mouse.

#include "core/process_values.h"
#include "data/settings_store.h"
#include "device/device_link.h"
#include "gui/macros/macro_manager_dlg.h"
#include "gui/macros/macro_value_dialogs.h"
#include "gui/main/main_ids.h"
#include "gui/main/vexmo_dlg.h"
#include "main_window_rig.h"
#include "macros/macro_library_file.h"
#include "macros/macro_model.h"
#include "resources/init_resources.h"
#include "ui/check_button.h"
#include "ui/dialog_keys.h"

#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace vexmo;

class TestMacroManagerMain : public QObject {
    Q_OBJECT

private:
    vexmo::test::MainWindowRig rig_;

private slots:
    void initTestCase()
    {
        InitResources();
        QVERIFY(rig_.home->isValid());
    }

    void managerFromTheMainWindow()
    {
        int managers = 0;
        rig_.answer = [&](QDialog& dialog) {
            if (auto* name = qobject_cast<CMacroKeyOrFolderNameDlg*>(&dialog)) {
                name->OnInitDialog();
                name->Edit()->setText(QStringLiteral("Mine"));
                name->Accept();
                return name->result();
            }
            auto* manager = qobject_cast<CMacroManagerDlg*>(&dialog);
            if (!manager)
                return kIdOk;
            ++managers;
            manager->OnInitDialog();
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
            return manager->result();
        };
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
};

QTEST_MAIN(TestMacroManagerMain)
#include "test_macro_manager_main.moc"
