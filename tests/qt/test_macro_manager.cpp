// SPDX-License-Identifier: GPL-2.0-or-later
// The macro manager: new items, deletes spared for the current profile's macros, recording (the
// window takes no keys meanwhile), inserts through the menu, the repeat count box, loop modes,
// import and export through the file seam, closing with the library saved, and Cancel putting the
// library back as the manager found it.

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/macro_capacity.h"
#include "device/command_encoding.h"
#include "gui/macros/macro_list_views.h"
#include "gui/macros/macro_manager_dlg.h"
#include "gui/macros/macro_menu_popup.h"
#include "gui/macros/macro_value_dialogs.h"
#include "macros/macro_library_file.h"
#include "ui/attention_dlg.h"
#include "ui/check_button.h"
#include "ui/dialog_keys.h"
#include "ui/radio_button.h"
#include "ui/row_list_scroll.h"
#include "ui/vscroll_bar.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>

#include <deque>
#include <functional>
#include <vector>

using namespace vexmo;

namespace {

using Loc = MacroLocation;
using A = MacroAction;

// Each language text used by the manager reads "#<n>", so notices can be told apart.
void NumberTexts()
{
    for (int n = 0; n < kLanguageTextCount; ++n)
        LanguageTexts.Set(n, QStringLiteral("#%1").arg(n).toStdU16String());
}

int TextNumber(const QString& text)
{
    return text.startsWith('#') ? text.mid(1).toInt() : -1;
}

// The manager with its own libraries and scripted answers to every nested dialog.
struct Harness {
    MacroLibrary library, staging;
    Loc selection, loaded;
    ProfileRecord profile;
    std::vector<int> notices;            // attention dialogs, by text number
    std::vector<int> questions;          // those of them with a Cancel button
    std::deque<std::function<int(QDialog&)>> answers; // for the other dialogs, in order
    std::vector<bool> hook;              // KeyHook calls: started (true) or stopped
    HookKeyDelivery delivery;            // the last window's that started the hook
    int saves = 0;
    std::optional<std::u16string> chosenFile;
    std::vector<bool> fileDialogSaves;
    int confirmAnswer = kIdOk;
    // Where SaveLibrary writes the library, when set.
    std::optional<std::u16string> libraryFile;
    std::unique_ptr<CMacroManagerDlg> dlg;

    // A key event from the hook to the window that last started it, whether it still runs or not.
    void HookKey(std::uint32_t code, std::uint32_t param)
    {
        QVERIFY(delivery);
        delivery(code, param);
    }

    void Open()
    {
        MacroManagerServices s;
        s.Library = &library;
        s.Staging = &staging;
        s.Selection = &selection;
        s.Loaded = &loaded;
        s.Profile = [this] { return &profile; };
        s.SaveLibrary = [this] {
            ++saves;
            return !libraryFile || WriteMacroLibraryFile(*libraryFile, library, Loc::None());
        };
        s.KeyHook = [this](QWidget*, HookKeyDelivery deliver) {
            hook.push_back(bool(deliver));
            if (deliver)
                delivery = std::move(deliver);
        };
        s.ChooseFile = [this](QWidget*, bool save, MacroFileKind, const QString&, const QString&) {
            fileDialogSaves.push_back(save);
            return chosenFile;
        };
        s.RunModal = [this](QDialog& d) {
            if (auto* notice = qobject_cast<CAttentionDlg*>(&d)) {
                const int n = TextNumber(notice->Message());
                notices.push_back(n);
                if (notice->IsQuestion())
                    questions.push_back(n);
                // The questions: delete, and discard the changes.
                return n == 232 || n == 480 ? confirmAnswer : kIdOk;
            }
            if (answers.empty())
                return kIdCancel;
            auto answer = std::move(answers.front());
            answers.pop_front();
            return answer(d);
        };
        dlg = std::make_unique<CMacroManagerDlg>(std::move(s));
        dlg->OnInitDialog();
    }
    // The next value dialog gets `text` typed and OK.
    void AnswerText(const QString& text)
    {
        answers.push_back([text](QDialog& d) {
            auto& value = static_cast<CMacroValueDlg&>(d);
            value.OnInitDialog();
            value.Edit()->setText(text);
            value.Accept();
            return value.result();
        });
    }
    void Click(std::uint32_t id) { SendMessage(dlg.get(), id, 0, NotifyClick); }
    void ClickRow(int row)
    {
        CEditShowList& tree = *dlg->Tree();
        const QPoint p(tree.Rect.left + 60, tree.Rect.top + row * tree.RowHeight() + 5);
        dlg->OnMouseMove(0, p);
        dlg->OnLButtonDown(kMkLButton, p);
        dlg->OnLButtonUp(0, p);
    }
    void Record(bool on)
    {
        static_cast<CCheckButton*>(dlg->GetControl(CMacroManagerDlg::kRecordId))->Checked = on;
        Click(CMacroManagerDlg::kRecordId);
    }
    bool RecordChecked() const
    {
        return static_cast<CCheckButton*>(dlg->GetControl(CMacroManagerDlg::kRecordId))->Checked;
    }
    void Menu(std::uint32_t message, int code)
    {
        SendMessage(dlg.get(), message, WParam(code), 0);
        dlg->RunPendingWork();
    }
};

std::vector<A> Actions(const MacroKey& m)
{
    return {m.Actions.begin(), m.Actions.begin() + m.UsedActions()};
}

} // namespace

class TestMacroManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { NumberTexts(); }
    void init()
    {
        UiScale = 1.0f;
        RadioGroupMask = kRadioGroupMaskAtStart;
    }

    void opensCollapsedWithNothingSelected()
    {
        Harness h;
        Loc f;
        h.library.AddFolder(u"F", f);
        Loc m = f;
        h.library.AddMacroKey(u"m", m);
        h.library.ItemAt(f)->MacroItemFolderIsOpen = 1;
        h.selection = m;
        h.Open();
        QCOMPARE(h.library.ItemAt(f)->MacroItemFolderIsOpen, 0);
        QCOMPARE(h.selection, Loc::None());
        QVERIFY(!h.dlg->CurrentMacro());
        QVERIFY(!h.dlg->CountBoxShown());
        QCOMPARE(RadioGroupMask & kRadioLoopBits, 0u);
        QCOMPARE(h.dlg->Tree()->RowCount(), 1);
    }

    void newMacroGoesIntoTheSelectedFolder()
    {
        Harness h;
        Loc f;
        h.library.AddFolder(u"F", f);
        h.Open();
        h.ClickRow(0);
        QCOMPARE(h.selection, f);
        h.AnswerText("Jump");
        h.Click(CMacroManagerDlg::kNewMacroId);
        QCOMPARE(h.selection, Loc::Level1(0, 0));
        QCOMPARE(h.library.ItemAt(f)->MacroItemFolderIsOpen, 1);
        QCOMPARE(h.dlg->Tree()->SelectedRow, 1);
        QVERIFY(h.dlg->CurrentMacro());
        QCOMPARE(h.dlg->CurrentMacro()->ActionCount, 0u);
        QVERIFY(h.dlg->CountBoxShown());
        QCOMPARE(h.dlg->CountBox()->text(), QStringLiteral("1"));
        QCOMPARE(RadioGroupMask & kRadioLoopBits, kRadioLoopCount);

        // The same name again in the folder, and an empty name.
        h.ClickRow(0);
        h.AnswerText("Jump");
        h.Click(CMacroManagerDlg::kNewMacroId);
        h.AnswerText("");
        h.Click(CMacroManagerDlg::kNewMacroId);
        // A folder through the tree menu; Cancel in the name dialog does nothing.
        h.answers.push_back([](QDialog&) { return kIdCancel; });
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::NewFolder));
        QCOMPARE(h.notices, (std::vector<int>{241, 242}));
        QCOMPARE(h.library.CountVisibleRows(), 2);
    }

    void deleteSparesTheCurrentProfilesMacros()
    {
        Harness h;
        Loc f;
        h.library.AddFolder(u"F", f);
        Loc m = f;
        h.library.AddMacroKey(u"used", m);
        h.profile.KeySlots[2].KeyValue = {KeyTypeMacro, 1, 0};
        h.profile.KeySlots[2].MacroKeyIndex = h.library.ItemAt(m)->key->MacroKeyIndex;
        h.Open();
        h.Click(CMacroManagerDlg::kDeleteItemId); // nothing selected
        h.ClickRow(0);
        h.confirmAnswer = kIdCancel;
        h.Click(CMacroManagerDlg::kDeleteItemId);
        h.confirmAnswer = kIdOk;
        h.Click(CMacroManagerDlg::kDeleteItemId);
        QCOMPARE(h.notices, (std::vector<int>{233, 232, 232, 257}));
        QVERIFY(h.library.ItemAt(f)->IsFolder());
        // Another profile's buttons do not count.
        h.profile = ProfileRecord();
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::Delete));
        QVERIFY(h.library.ItemAt(f)->IsFree());
        QCOMPARE(h.selection, Loc::None());
        QCOMPARE(h.dlg->Tree()->SelectedRow, -1);
    }

    void recordingTakesEveryKeyAndStopsOnlyByTheButton()
    {
        Harness h;
        Loc m;
        h.library.AddMacroKey(u"m", m);
        MacroKey& key = *h.library.ItemAt(m)->key;
        for (int n = 0; n < 20; ++n)
            key.InsertAction(key.ActionCount, A::Delay(1));
        h.Open();
        h.Record(true); // no macro selected
        QVERIFY(!h.RecordChecked());
        QCOMPARE(h.notices, (std::vector<int>{234}));
        QVERIFY(h.hook.empty());

        h.ClickRow(0);
        h.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.dlg.get()));
        h.Record(true);
        QVERIFY(h.dlg->IsRecording());
        QCOMPARE(h.hook, (std::vector<bool>{true}));
        QCOMPARE(key.ActionCount, 0u); // the old actions are gone
        QVERIFY(h.dlg->GetControl(CMacroManagerDlg::kNewMacroId)->Disabled);
        QVERIFY(!h.dlg->GetControl(CMacroManagerDlg::kInsertComboId)->Disabled);
        QVERIFY(!h.dlg->CountBox()->isEnabled());

        // Keys that would close the window or move the focus reach the macro through the hook
        // and do nothing to the window.
        for (int qtKey : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Alt, Qt::Key_Down})
            QTest::keyClick(h.dlg.get(), Qt::Key(qtKey));
        QVERIFY(h.dlg->isVisible());
        QVERIFY(h.dlg->IsRecording());
        const std::pair<uint32_t, uint32_t> events[] = {
            {0x1B, KeyEventParam(1000, false)}, {0x1B, KeyEventParam(1300, true)},
            {0x0D, KeyEventParam(1600, false)}, {0x0D, KeyEventParam(1650, false)}, // repeat
            {0x0D, KeyEventParam(1900, true)},
        };
        for (const auto& [code, param] : events)
            h.HookKey(code, param);
        QCOMPARE(Actions(key), (std::vector<A>{A::Key(0x1B, false), A::Delay(300), A::Key(0x1B, true), A::Delay(300),
                                               A::Key(0x0D, false), A::Delay(300), A::Key(0x0D, true)}));
        QCOMPARE(key.MacroCommandActionNum, 4);

        h.Record(false);
        QVERIFY(!h.dlg->IsRecording());
        QCOMPARE(h.hook, (std::vector<bool>{true, false}));
        QCOMPARE(h.saves, 1);
        QVERIFY(!h.dlg->GetControl(CMacroManagerDlg::kNewMacroId)->Disabled);
        // No hook running: nothing more is recorded.
        h.HookKey(0x41, KeyEventParam(5000, false));
        QCOMPARE(key.ActionCount, 7u);
    }

    void recordingStopsItselfAtTheLimit()
    {
        Harness h;
        Loc m;
        h.library.AddMacroKey(u"m", m);
        h.Open();
        h.ClickRow(0);
        static_cast<CCheckButton*>(h.dlg->GetControl(CMacroManagerDlg::kRecordDelaysId))->Checked = false;
        h.Record(true);
        // Taps of one key after another, more than the mouse takes; the last press that fits
        // comes with its release, so the macro holds whole taps only.
        const auto kept = static_cast<std::uint32_t>(MaxMouseMacroEvents - MaxMouseMacroEvents % 2);
        for (uint32_t n = 0; n < kept + 2; ++n)
            h.HookKey(0x41 + (n / 2) % 20, KeyEventParam(n, n % 2 == 1));
        const MacroKey& key = *h.library.ItemAt(m)->key;
        QCOMPARE(key.ActionCount, kept);
        QCOMPARE(key.GetAction(kept - 1).IsRelease(), true);
        QVERIFY(!h.dlg->IsRecording());
        QVERIFY(!h.RecordChecked());
        QCOMPARE(h.notices, (std::vector<int>{470}));
        QCOMPARE(h.saves, 1);
        QCOMPARE(h.hook, (std::vector<bool>{true, false}));
        // The list shows its end.
        QCOMPARE(h.dlg->ActionList()->FirstRow, int(kept) - h.dlg->ActionList()->VisibleRowCount);
    }

    void recordingStoppedByTheLimitReleasesTheKeysHeld()
    {
        Harness h;
        Loc m;
        h.library.AddMacroKey(u"m", m);
        h.Open();
        h.ClickRow(0);
        static_cast<CCheckButton*>(h.dlg->GetControl(CMacroManagerDlg::kRecordDelaysId))->Checked = false;
        h.Record(true);
        // Shift held while one key is tapped again and again, until the limit stops it.
        h.HookKey(0x10, KeyEventParam(0, false));
        for (uint32_t n = 1; h.dlg->IsRecording() && n < 2 * MaxMouseMacroEvents; ++n)
            h.HookKey(0x41, KeyEventParam(n, n % 2 == 0));
        QVERIFY(!h.dlg->IsRecording());
        QCOMPARE(h.notices, (std::vector<int>{470}));
        const MacroKey& key = *h.library.ItemAt(m)->key;
        QVERIFY(key.ActionCount <= MaxMouseMacroEvents);
        QCOMPARE(key.GetAction(key.ActionCount - 1), A::Key(0x10, true));
        QCOMPARE(key.GetAction(key.ActionCount - 2), A::Key(0x41, true));
        QCOMPARE(h.dlg->ActionList()->FirstRow, int(key.ActionCount) - h.dlg->ActionList()->VisibleRowCount);
    }

    void insertsFromTheMenu()
    {
        Harness h;
        Loc m;
        h.library.AddMacroKey(u"m", m);
        h.Open();
        h.Menu(CMacroManagerDlg::kMsgInsertMenuChoice, int(InsertCode::LeftClick)); // no macro
        QCOMPARE(h.notices, (std::vector<int>{236}));
        h.ClickRow(0);
        h.Menu(CMacroManagerDlg::kMsgInsertMenuChoice, int(InsertCode::RightClick));
        const MacroKey& key = *h.library.ItemAt(m)->key;
        QCOMPARE(Actions(key), (std::vector<A>{A::Key(0xE1, false), A::Delay(50), A::Key(0xE1, true)}));
        QCOMPARE(h.dlg->ActionList()->SelectedRow, 2);
        QCOMPARE(h.dlg->ActionBar()->Range, 3);

        // A delay after the release, typed in its dialog, while recording: the hook pauses.
        h.Record(true);
        h.Menu(CMacroManagerDlg::kMsgInsertMenuChoice, int(InsertCode::Delay));
        QCOMPARE(key.ActionCount, 0u); // the recording emptied the macro; the delay was cancelled
        h.AnswerText("20000000");
        h.Menu(CMacroManagerDlg::kMsgInsertMenuChoice, int(InsertCode::Delay));
        QCOMPARE(Actions(key), (std::vector<A>{A::Delay(15300000)}));
        QCOMPARE(h.hook, (std::vector<bool>{true, false, true, false, true}));
        // A key chosen in the key dialog, which runs the hook for itself meanwhile.
        h.answers.push_back([&h](QDialog& d) {
            auto& key = static_cast<CActionKeyModifyDlg&>(d);
            key.OnInitDialog();
            h.HookKey(0x5A, 0);
            key.Accept();
            return key.result();
        });
        h.Menu(CMacroManagerDlg::kMsgInsertMenuChoice, int(InsertCode::Key));
        QCOMPARE(Actions(key), (std::vector<A>{A::Delay(15300000), A::Key(0x5A, false), A::Delay(50),
                                               A::Key(0x5A, true)}));
        QCOMPARE(h.hook, (std::vector<bool>{true, false, true, false, true, false, true, false, true}));
        QVERIFY(h.dlg->IsRecording());
        h.Record(false);

        // Modify opens nothing for a movement; delete moves the selection to the new last.
        h.AnswerText("10");
        h.Menu(CMacroManagerDlg::kMsgInsertMenuChoice, int(InsertCode::MoveUp));
        QCOMPARE(Actions(key).back(), A::FromBytes(0xE6, 0, 0, 0xF6));
        h.Click(CMacroManagerDlg::kModifyActionId);
        QVERIFY(h.answers.empty());
        h.Click(CMacroManagerDlg::kDeleteActionId);
        QCOMPARE(Actions(key), (std::vector<A>{A::Delay(15300000), A::Key(0x5A, false), A::Delay(50),
                                               A::Key(0x5A, true)}));
        QCOMPARE(h.dlg->ActionList()->SelectedRow, 3);
        QCOMPARE(key.MacroCommandActionNum, 2);
    }

    void refusedInsertsNameTheirLimit_data()
    {
        QTest::addColumn<int>("keys");   // key presses at the end of the macro
        QTest::addColumn<int>("delays"); // delays before them
        QTest::addColumn<int>("code");   // insert menu choice
        QTest::addColumn<int>("notice");
        QTest::newRow("delay into 336 actions") << 10 << 326 << int(InsertCode::Delay) << 301;
        QTest::newRow("movement into 336 actions") << 10 << 326 << int(InsertCode::MoveUp) << 301;
        QTest::newRow("click past the mouse's key actions")
            << int(MaxMouseMacroEvents) - 1 << 0 << int(InsertCode::LeftClick) << 471;
        QTest::newRow("movement past the mouse's key actions")
            << int(MaxMouseMacroEvents) << 0 << int(InsertCode::MoveDown) << 471;
    }

    void refusedInsertsNameTheirLimit()
    {
        QFETCH(int, keys);
        QFETCH(int, delays);
        QFETCH(int, code);
        QFETCH(int, notice);
        Harness h;
        Loc m;
        h.library.AddMacroKey(u"m", m);
        MacroKey& key = *h.library.ItemAt(m)->key;
        // A delay inserted after a delay would edit that one instead.
        for (int k = 0; k < delays; ++k)
            key.InsertAction(key.ActionCount, A::Delay(10));
        for (int k = 0; k < keys; ++k)
            key.InsertAction(key.ActionCount, A::Key(0x41, false));
        key.MacroCommandActionNum = static_cast<std::uint8_t>(keys);
        h.Open();
        h.ClickRow(0);
        h.Menu(CMacroManagerDlg::kMsgInsertMenuChoice, code);
        QCOMPARE(h.notices, (std::vector<int>{notice}));
        QCOMPARE(key.ActionCount, static_cast<std::uint32_t>(keys + delays));
    }

    void repeatCountAndLoopModes()
    {
        Harness h;
        Loc m;
        h.library.AddMacroKey(u"m", m);
        h.Open();
        h.ClickRow(0);
        QLineEdit* box = h.dlg->CountBox();
        QVERIFY(h.dlg->CountBoxShown());
        box->clear();
        QTest::keyClicks(box, "300");
        QCOMPARE(box->text(), QStringLiteral("255"));
        QCOMPARE(h.library.ItemAt(m)->key->MacroKeyLoopNum, 255);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("1"));
        QCOMPARE(h.library.ItemAt(m)->key->MacroKeyLoopNum, 1);
        QTest::keyClicks(box, "x");
        QCOMPARE(h.notices, (std::vector<int>{175}));

        RadioGroupMask = (RadioGroupMask & ~kRadioLoopBits) | kRadioLoopOnce;
        h.Click(CMacroManagerDlg::kLoopOnceId);
        QCOMPARE(h.library.ItemAt(m)->key->MacroKeyLoopType, 1);
        QVERIFY(!h.dlg->CountBoxShown());
        box->setText("50");
        QTest::keyClicks(box, "0"); // not in loop mode 2: no clamping, no notice
        QCOMPARE(h.library.ItemAt(m)->key->MacroKeyLoopNum, 1);
        RadioGroupMask = (RadioGroupMask & ~kRadioLoopBits) | kRadioLoopCount;
        h.Click(CMacroManagerDlg::kLoopCountId);
        QCOMPARE(h.library.ItemAt(m)->key->MacroKeyLoopType, 2);
        QVERIFY(h.dlg->CountBoxShown());
        QCOMPARE(box->text(), QStringLiteral("1"));
        // Enter and Escape do not close the manager.
        QTest::keyClick(box, Qt::Key_Escape);
        QTest::keyClick(h.dlg.get(), Qt::Key_Return);
        QCOMPARE(h.saves, 0);
    }

    void exportAndImportThroughTheFileSeam()
    {
        QTemporaryDir dir;
        Harness h;
        Loc m;
        h.library.AddMacroKey(u"Jump", m);
        h.library.ItemAt(m)->key->InsertAction(0, A::Key(0x20, false));
        h.library.ItemAt(m)->key->MacroCommandActionNum = 1;
        h.Open();
        h.ClickRow(0);
        const std::u16string file = dir.filePath("Jump.mkf").toStdU16String();
        h.chosenFile = file;
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::ExportMacro));
        MacroLibrary back;
        Loc stored;
        QVERIFY(ReadMacroLibraryFile(file, back, &stored));
        QCOMPARE(stored, m);

        // The same file imported with the name taken, then renamed away, then imported.
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::ImportMacro));
        h.AnswerText("Run");
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::Rename));
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::ImportMacro));
        QCOMPARE(h.library.ItemAt(Loc::Level0(1))->MacroItemName.str(), std::u16string(u"Jump"));
        QCOMPARE(h.library.ItemAt(Loc::Level0(1))->key->GetAction(0), A::Key(0x20, false));
        QCOMPARE(h.selection, Loc::Level0(1));
        QCOMPARE(h.dlg->Tree()->SelectedRow, 1);

        // A file that is not a library file, and a Cancel in the file dialog.
        {
            QFile junk(dir.filePath("junk.mbf"));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("no");
        }
        h.chosenFile = dir.filePath("junk.mbf").toStdU16String();
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::ImportItems));
        h.chosenFile.reset();
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::ImportItems));
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::ExportItems));
        // A folder that cannot be written.
        h.chosenFile = dir.filePath("no/such/x.mbf").toStdU16String();
        h.Menu(CMacroManagerDlg::kMsgTreeMenuChoice, int(TreeCommand::ExportItems));
        QCOMPARE(h.notices, (std::vector<int>{241, 258, 259}));
        QCOMPARE(h.fileDialogSaves, (std::vector<bool>{true, false, false, false, false, true, true}));
        QCOMPARE(h.library.CountVisibleRows(), 2);
    }

    void menusReportTheChosenCode()
    {
        Harness h;
        h.Open();
        h.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.dlg.get()));
        // The popup reports its choices to the manager, which runs them after the menu's own
        // handling.
        auto* menu = new CMacroMenuPopup(kTreeMenuKind, CMacroManagerDlg::kMsgTreeMenuChoice, {{1, "new"}, {4, "import"}, {7, "items"}});
        QPointer<CMacroMenuPopup> alive(menu);
        menu->Create(h.dlg.get(), QRect(h.dlg->mapToGlobal(QPoint(10, 10)), CMacroMenuPopup::SizeFor(3)), 0, 0);
        QCOMPARE(menu->size(), QSize(162, 67));
        menu->HandleMouseMove(QPoint(20, 30)); // second row
        QCOMPARE(menu->HoverRow(), 1);
        h.chosenFile.reset();
        menu->HandleLButtonDown(QPoint(20, 30));
        menu->HandleLButtonUp(QPoint(20, 30));
        QCoreApplication::processEvents();
        // Item 4 is command 3, import a macro: its file dialog was asked for, and cancelled.
        QCOMPARE(h.fileDialogSaves, (std::vector<bool>{false}));
        menu->HandleLButtonUp(QPoint(20, 66 + 5)); // below the rows: nothing
        QCoreApplication::processEvents();
        QCOMPARE(h.fileDialogSaves.size(), std::size_t(1));
        if (alive)
            alive->close();
    }

    void escapeClosesTheInsertMenu()
    {
        Harness h;
        h.Open();
        h.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.dlg.get()));
        SendMessage(h.dlg.get(), CMacroManagerDlg::kMsgInsertCombo, 0, NotifyClick);
        QPointer<CWndPopup> menu = h.dlg->PopupSlots[CMacroManagerDlg::kInsertMenuSlot];
        QVERIFY(menu && menu->isVisible());
        QTest::keyClick(menu.data(), Qt::Key_Escape);
        QVERIFY(!h.dlg->PopupSlots[CMacroManagerDlg::kInsertMenuSlot]);
        QTRY_VERIFY(menu.isNull());
        QVERIFY(h.dlg->isVisible());
    }

    void thumbDragGoesOnOutsideTheBar()
    {
        Harness h;
        for (int n = 0; n < 40; ++n) {
            Loc l;
            std::u16string name = u"m__";
            name[1] = char16_t(u'A' + n % 26);
            name[2] = char16_t(u'a' + n / 26);
            h.library.AddMacroKey(name, l);
        }
        h.Open();
        CVScrollBar* bar = h.dlg->TreeBar();
        bar->SetArrows(QImage(54, 16, QImage::Format_ARGB32), QImage(54, 16, QImage::Format_ARGB32));
        SyncScrollBar(*h.dlg->Tree(), *bar);
        const QPoint thumb = bar->ThumbRect().ToQRect().center();
        h.dlg->OnMouseMove(0, thumb);
        h.dlg->OnLButtonDown(kMkLButton, thumb);
        QVERIFY(bar->Dragging());
        // Far to the left of the bar, over the tree, and down to the bottom of the window.
        h.dlg->OnMouseMove(kMkLButton, QPoint(60, 360));
        QCOMPARE(h.dlg->Tree()->FirstRow, 40 - h.dlg->Tree()->VisibleRowCount);
        h.dlg->OnLButtonUp(0, QPoint(60, 360));
        QVERIFY(!bar->Dragging());
        QCOMPARE(bar->ScrollPos, h.dlg->Tree()->FirstRow);
    }

    void closingSavesAndForgetsTheSelection()
    {
        Harness h;
        Loc m;
        h.library.AddMacroKey(u"m", m);
        h.Open();
        h.ClickRow(0);
        h.Click(CMacroManagerDlg::kCloseId);
        QCOMPARE(h.saves, 1);
        QCOMPARE(h.selection, Loc::None());
        QCOMPARE(h.dlg->result(), kIdOk);
        // A close request from the desktop while recording stops the hook and saves as well.
        Harness r;
        Loc rm;
        r.library.AddMacroKey(u"m", rm);
        r.Open();
        r.ClickRow(0);
        r.Record(true);
        r.dlg->reject();
        QCOMPARE(r.hook, (std::vector<bool>{true, false}));
        QCOMPARE(r.saves, 1);
    }

    void okAndCancelClose_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("edit");   // a macro added and a folder with its macro deleted first
        QTest::addColumn<int>("answer");  // to the question whether to discard the changes
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("kept");   // the edits stay in the library
        const int ok = int(CMacroManagerDlg::kOkId), cancel = int(CMacroManagerDlg::kCancelId);
        QTest::newRow("OK keeps the edits") << ok << true << int(kIdCancel) << false << true << true;
        QTest::newRow("OK with nothing changed") << ok << false << int(kIdCancel) << false << true << true;
        QTest::newRow("Cancel with nothing changed") << cancel << false << int(kIdCancel) << false << true << true;
        QTest::newRow("Cancel, changes discarded") << cancel << true << int(kIdOk) << true << true << false;
        QTest::newRow("Cancel, changes not discarded") << cancel << true << int(kIdCancel) << true << false << true;
    }

    void okAndCancelClose()
    {
        QFETCH(int, button);
        QFETCH(bool, edit);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        QFETCH(bool, kept);
        Harness h;
        Loc f, inF, top;
        h.library.AddFolder(u"F", f);
        inF = f;
        h.library.AddMacroKey(u"inF", inF);
        h.library.AddMacroKey(u"top", top);
        h.library.ItemAt(top)->key->InsertAction(0, A::Key(0x41, false));
        const std::u16string found = FormatMacroLibraryFile(h.library, Loc::None());
        const uint32_t foundCounter = h.library.NextMacroKeyIndex;
        h.Open();
        // A folder opened in the tree is no change.
        h.ClickRow(0);
        h.library.ItemAt(f)->MacroItemFolderIsOpen = 1;
        std::u16string edited = found;
        if (edit) {
            h.Click(CMacroManagerDlg::kDeleteItemId);
            h.AnswerText("Added");
            h.Click(CMacroManagerDlg::kNewMacroId);
            QVERIFY(h.library.ItemAt(Loc::Level0(1))->IsMacro());
            h.ClickRow(1);
            QVERIFY(h.dlg->CurrentMacro());
            edited = FormatMacroLibraryFile(h.library, Loc::None());
            QVERIFY(edited != found);
        }
        h.notices.clear();
        h.questions.clear();
        h.confirmAnswer = answer;
        QSignalSpy finished(h.dlg.get(), &QDialog::finished);
        h.Click(static_cast<std::uint32_t>(button));

        QCOMPARE(h.notices, asked ? std::vector<int>{480} : std::vector<int>{});
        QCOMPARE(h.questions, h.notices);
        QCOMPARE(finished.size(), closes ? 1 : 0);
        QCOMPARE(h.saves, closes ? 1 : 0);
        if (closes) {
            QCOMPARE(finished.front().front().toInt(), int(kIdOk));
            QCOMPARE(h.selection, Loc::None());
        }
        // Folders as they stand do not count; the identity the new macro took is never given
        // out again.
        h.library.CollapseAllFolders();
        QCOMPARE(h.library.NextMacroKeyIndex, foundCounter + (edit ? 1 : 0));
        h.library.NextMacroKeyIndex = edit && kept ? foundCounter + 1 : foundCounter;
        QVERIFY(FormatMacroLibraryFile(h.library, Loc::None()) == (kept ? edited : found));
        if (!closes) {
            // Still open on the macro it showed.
            QCOMPARE(h.dlg->CurrentMacro(), h.library.ItemAt(Loc::Level0(1))->key.get());
        }
    }

    void cancelAfterASaveWritesTheLibraryBack()
    {
        QTemporaryDir dir;
        Harness h;
        h.libraryFile = dir.filePath("MacroLibraryFile.mlf").toStdU16String();
        Loc m;
        h.library.AddMacroKey(u"m", m);
        MacroKey& key = *h.library.ItemAt(m)->key;
        key.InsertAction(0, A::Key(0x41, false));
        key.InsertAction(1, A::Key(0x41, true));
        const uint32_t identity = key.MacroKeyIndex;
        QVERIFY(WriteMacroLibraryFile(*h.libraryFile, h.library, Loc::None()));
        const std::u16string found = FormatMacroLibraryFile(h.library, Loc::None());
        h.Open();
        // A new macro, and the old one recorded over: the recording's end writes the file.
        h.AnswerText("New");
        h.Click(CMacroManagerDlg::kNewMacroId);
        h.ClickRow(0);
        h.Record(true);
        h.HookKey(0x42, KeyEventParam(10, false));
        h.HookKey(0x42, KeyEventParam(20, true));
        h.Record(false);
        QCOMPARE(h.saves, 1);
        MacroLibrary onDisk;
        QVERIFY(ReadMacroLibraryFile(*h.libraryFile, onDisk));
        QVERIFY(FormatMacroLibraryFile(onDisk, Loc::None()) != found);

        h.Click(CMacroManagerDlg::kCancelId);
        QCOMPARE(h.notices, (std::vector<int>{480}));
        QCOMPARE(h.saves, 2);
        QVERIFY(ReadMacroLibraryFile(*h.libraryFile, onDisk));
        // As found, but for the counter: the identity the new macro took is not given again.
        MacroLibrary expected;
        Loc again;
        expected.AddMacroKey(u"m", again);
        expected.ItemAt(again)->key->InsertAction(0, A::Key(0x41, false));
        expected.ItemAt(again)->key->InsertAction(1, A::Key(0x41, true));
        expected.NextMacroKeyIndex = identity + 2;
        QVERIFY(FormatMacroLibraryFile(onDisk, Loc::None()) == FormatMacroLibraryFile(expected, Loc::None()));
        QVERIFY(FormatMacroLibraryFile(h.library, Loc::None()) == FormatMacroLibraryFile(expected, Loc::None()));
    }
};

QTEST_MAIN(TestMacroManager)
#include "test_macro_manager.moc"
