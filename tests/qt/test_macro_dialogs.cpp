// SPDX-License-Identifier: GPL-2.0-or-later
// The macro manager's small dialogs: the values they store, Enter and Escape, the digit warning,
// the names they hand back, and the editing rules run through them.

#include "core/process_values.h"
#include "data/macro_capacity.h"
#include "gui/macros/macro_list_views.h"
#include "gui/macros/macro_select_dlg.h"
#include "gui/macros/macro_value_dialogs.h"
#include "skin_test_util.h"
#include "ui/dialog_keys.h"
#include "ui/vscroll_bar.h"

#include <QTest>

#include <vector>

using namespace vexmo;

namespace {

using A = MacroAction;

// Opens the dialog's controls and edit box without a modal run, and records its notices.
template <class Dlg>
void Open(Dlg& dlg, std::vector<int>& notices)
{
    // Notices go into the vector as text numbers instead of being shown, so the lambda holds the
    // vector by reference and it must outlive every call the dialog makes to Notice.
    dlg.Notice = [&notices](QWidget*, int text) { notices.push_back(text); };
    // Calling OnInitDialog directly builds the controls and edit box without exec(), so the
    // dialog's result can be read while it is still open.
    dlg.OnInitDialog();
}

} // namespace

class TestMacroDialogs : public QObject {
    Q_OBJECT

private slots:
    // UiScale is reset before each test, so sizes taken from it do not carry over from an earlier
    // test; clickRow below relies on 20-pixel rows.
    void init() { UiScale = 1.0f; }

    void delayDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<uint>("ms");
        QTest::newRow("plain") << "250" << 250u;
        // The typed value is clamped to 15300000, the largest delay stored; delayBytesAtTheLimit
        // checks the same case byte by byte.
        QTest::newRow("above the limit") << "20000000" << 15300000u;
        QTest::newRow("emptied") << "" << 0u;
        // A leading non-digit makes the whole value 0 instead of 12; the x also raises one notice.
        QTest::newRow("letters first") << "x12" << 0u;
        QTest::newRow("negative") << "-40" << 0u;
    }
    void delayDialog()
    {
        QFETCH(QString, typed);
        QFETCH(uint, ms);
        std::vector<int> notices;
        CActionTimeModifyDlg dlg(A::Delay(1234));
        Open(dlg, notices);
        QVERIFY(dlg.Edit());
        QCOMPARE(dlg.Edit()->text(), QStringLiteral("1234"));
        // The caret starts at the end of the text, position 4 in "1234".
        QCOMPARE(dlg.Edit()->cursorPosition(), 4);
        dlg.Edit()->clear();
        QTest::keyClicks(dlg.Edit(), typed);
        QCOMPARE(dlg.Edit()->text(), typed); // warned characters still go in
        QTest::keyClick(dlg.Edit(), Qt::Key_Return);
        QCOMPARE(dlg.result(), kIdOk);
        QCOMPARE(dlg.Result().Code(), 3);
        QCOMPARE(dlg.Result().DelayMs(), ms);
        int nonDigits = 0;
        for (QChar c : typed)
            nonDigits += !c.isDigit();
        // Each non-digit typed gives exactly one notice, all with text 175; "-40" gives one, "x12"
        // one, "" none.
        QCOMPARE(int(notices.size()), nonDigits);
        for (int n : notices)
            QCOMPARE(n, 175);
    }

    void delayBytesAtTheLimit()
    {
        std::vector<int> notices;
        CActionTimeModifyDlg dlg(A::Delay(5));
        Open(dlg, notices);
        dlg.Edit()->setText(QStringLiteral("20000000"));
        dlg.Accept();
        // Byte 0x03 is the code that delayDialog reads as Code() == 3, and the other three bytes,
        // read high to low, give 0xE975A0 = 15300000, the clamped delay.
        QCOMPARE(dlg.Result(), A::FromBytes(0x03, 0xE9, 0x75, 0xA0));
    }

    void escapeDoesNotCloseAndCancelDoes()
    {
        std::vector<int> notices;
        CActionTimeModifyDlg dlg(A::Delay(5));
        Open(dlg, notices);
        // -1 is a sentinel: if it is still there after the key clicks, neither Escape set a
        // result.
        dlg.setResult(-1);
        QTest::keyClick(dlg.Edit(), Qt::Key_Escape);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), -1);
        QVERIFY(notices.empty());
        // Button clicks are simulated by sending NotifyClick with the button's id; Close ends the
        // dialog the same way Cancel does, as kIdCancel.
        SendMessage(&dlg, CMacroValueDlg::kCancelId, 0, NotifyClick);
        QCOMPARE(dlg.result(), kIdCancel);
        // The result goes back to -1 before each click, so every comparison shows the click that
        // came just before it.
        dlg.setResult(-1);
        SendMessage(&dlg, CMacroValueDlg::kCloseId, 0, NotifyClick);
        QCOMPARE(dlg.result(), kIdCancel);
        dlg.setResult(-1);
        SendMessage(&dlg, CMacroValueDlg::kOkId, 0, NotifyClick);
        QCOMPARE(dlg.result(), kIdOk);
    }

    void movementDialog_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<uint>("start");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<uint>("word");
        // The last byte, read as signed, gives the distance: 0xFF is -1, shown as 1. Typed values
        // are clamped to 1..127, and up and left store them negated: up 10 becomes 0xF6 (-10),
        // left 500 becomes 127, stored as 0x81 (-127).
        QTest::newRow("up 10") << 7 << A::FromBytes(0xE6, 0, 0, 0xFF).word << "1" << "10"
                               << A::FromBytes(0xE6, 0, 0, 0xF6).word;
        QTest::newRow("right 0 is 1") << 6 << A::FromBytes(0xE5, 0, 0, 0x01).word << "1" << "0"
                                      << A::FromBytes(0xE5, 0, 0, 0x01).word;
        QTest::newRow("left 500 is 127") << 5 << A::FromBytes(0xE5, 0, 0, 0xFB).word << "5" << "500"
                                         << A::FromBytes(0xE5, 0, 0, 0x81).word;
        // An empty box is stored as 1, like a typed 0.
        QTest::newRow("down, empty is 1") << 8 << A::FromBytes(0xE6, 0, 0, 0x09).word << "9" << ""
                                          << A::FromBytes(0xE6, 0, 0, 0x01).word;
    }
    void movementDialog()
    {
        QFETCH(int, direction);
        QFETCH(uint, start);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(uint, word);
        std::vector<int> notices;
        CActionXYModifyDlg dlg(A{start}, InsertCode(direction));
        Open(dlg, notices);
        QCOMPARE(dlg.Edit()->text(), shown);
        dlg.Edit()->clear();
        QTest::keyClicks(dlg.Edit(), typed);
        // The keypad Enter accepts the dialog just as Return does in delayDialog.
        QTest::keyClick(dlg.Edit(), Qt::Key_Enter);
        QCOMPARE(dlg.result(), kIdOk);
        QCOMPARE(dlg.Result().word, word);
        QVERIFY(notices.empty());
    }

    void keyDialogShowsTheLastHookKey()
    {
        std::vector<int> notices;
        std::vector<bool> hook;
        HookKeyDelivery delivery;
        // The third argument starts the hook with a delivery and stops it with an empty one, so
        // the vector records true for a start and false for a stop.
        CActionKeyModifyDlg dlg(A::Key(0x41, true), nullptr, [&](QWidget*, HookKeyDelivery deliver) {
            hook.push_back(bool(deliver));
            if (deliver)
                delivery = std::move(deliver);
        });
        Open(dlg, notices);
        QCOMPARE(hook, std::vector<bool>{true}); // the hook runs while the dialog is open
        QVERIFY(!dlg.Edit());
        QCOMPARE(dlg.CurrentCode(), 0x41);
        QVERIFY(delivery);
        delivery(0x42, 0);           // press
        delivery(0x42, 0x80000000u); // release
        // 0x143 keeps only its low byte 0x43, so the title and CurrentCode become C.
        dlg.OnHookKey(0x143); // only the low 8 bits: C
        QCOMPARE(dlg.GetControl(CMacroValueDlg::kTitleId)->Title, QStringLiteral("C"));
        // Enter and Escape do not end it: they may be the very keys being chosen.
        dlg.setResult(-1);
        QTest::keyClick(&dlg, Qt::Key_Return);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), -1);
        QCOMPARE(dlg.CurrentCode(), 0x43);
        // Accept also stops the hook, which gives the trailing false checked below.
        dlg.Accept();
        QCOMPARE(dlg.result(), kIdOk);
        QCOMPARE(dlg.Result(), A::Key(0x43, true)); // bytes 1..3 kept
        QCOMPARE(hook, (std::vector<bool>{true, false}));
    }

    void nameDialogs()
    {
        std::vector<int> notices;
        // A stale value is set first, to show that constructing the dialog empties it.
        NewItemName = u"stale";
        CMacroKeyOrFolderNameDlg name(CMacroKeyOrFolderNameDlg::FolderMode);
        QVERIFY(NewItemName.empty()); // emptied when the dialog is made
        Open(name, notices);
        QVERIFY(name.Edit()->text().isEmpty());
        QTest::keyClicks(name.Edit(), QStringLiteral("Games 2"));
        QTest::keyClick(name.Edit(), Qt::Key_Return);
        QCOMPARE(name.result(), kIdOk);
        QVERIFY(NewItemName == u"Games 2");
        QVERIFY(notices.empty()); // names take any character

        CMacroKeyRenameDlg same(u"Jump");
        Open(same, notices);
        QCOMPARE(same.Edit()->text(), QStringLiteral("Jump"));
        same.Accept();
        QCOMPARE(same.result(), kIdCancel); // unchanged: no duplicate check follows
        CMacroKeyRenameDlg changed(u"Jump");
        Open(changed, notices);
        QTest::keyClicks(changed.Edit(), QStringLiteral("2"));
        QTest::keyClick(changed.Edit(), Qt::Key_Return);
        QCOMPARE(changed.result(), kIdOk);
        // Typed keys go in after the existing text, so the returned name is "Jump2".
        QVERIFY(RenameResultName == u"Jump2");
        CMacroKeyRenameDlg otherCase(u"Jump");
        Open(otherCase, notices);
        otherCase.Edit()->setText(QStringLiteral("jump"));
        otherCase.Accept();
        // A change only of letter case still counts as a change and returns kIdOk.
        QCOMPARE(otherCase.result(), kIdOk);
    }

    void editingRulesRunThroughTheDialogs()
    {
        // A key insert answered in the key dialog, a movement insert cancelled.
        MacroKey macro(u"M");
        std::vector<QString> opened;
        // The runner stands in for the modal run: it records the class of each dialog, answers a
        // key dialog with hook key 0x5A and cancels anything else.
        DialogActionEditors editors(nullptr, [&](QDialog& dialog) {
            opened.push_back(dialog.metaObject()->className());
            if (auto* key = qobject_cast<CActionKeyModifyDlg*>(&dialog)) {
                key->OnInitDialog();
                key->OnHookKey(0x5A);
                key->Accept();
                return key->result();
            }
            return kIdCancel;
        });
        // A single key insert stores three actions, with the press at index 0 and the release at
        // index 2.
        InsertOutcome out = InsertReadyAction(&macro, -1, InsertCode::Key, editors);
        QVERIFY(out.stored);
        QCOMPARE(macro.ActionCount, 3u);
        QCOMPARE(macro.GetAction(0), A::Key(0x5A, false));
        QCOMPARE(macro.GetAction(2), A::Key(0x5A, true));
        // Cancelling the movement dialog stores nothing, and the count stays at 3.
        out = InsertReadyAction(&macro, 2, InsertCode::MoveUp, editors);
        QVERIFY(!out.stored);
        QCOMPARE(macro.ActionCount, 3u);
        QCOMPARE(opened, (std::vector<QString>{"vexmo::CActionKeyModifyDlg", "vexmo::CActionXYModifyDlg"}));
    }

    void selectDialogSendsOnlyAMacro()
    {
        MacroLibrary lib;
        MacroLocation folder, inner, top;
        lib.AddFolder(u"F", folder);
        inner = folder;
        lib.AddMacroKey(u"inner", inner);
        lib.AddMacroKey(u"top", top);
        // The folder is marked open here to show that OnInitDialog closes it.
        lib.ItemAt(folder)->MacroItemFolderIsOpen = 1;
        MacroLocation selection = top;

        test::RecordingDlg owner;
        CMacroSelectDlg dlg(lib, selection, &owner);
        std::vector<int> notices;
        dlg.Notice = [&notices](QWidget*, int text) { notices.push_back(text); };
        dlg.OnInitDialog();
        QCOMPARE(lib.ItemAt(folder)->MacroItemFolderIsOpen, 0); // every folder starts closed
        QCOMPARE(selection, MacroLocation::None());
        // With the folder closed, "inner" is hidden, which leaves two rows: F and top.
        QCOMPARE(dlg.Tree()->RowCount(), 2);

        dlg.setResult(-1);
        auto clickRow = [&](int row) {
            // Each row is 20 pixels high, so the point lands in the middle of the row; move, press
            // and release follow the order of a real click.
            const QPoint p(dlg.Tree()->Rect.left + 60, dlg.Tree()->Rect.top + row * 20 + 10);
            dlg.OnMouseMove(0, p);
            dlg.OnLButtonDown(kMkLButton, p);
            dlg.OnLButtonUp(0, p);
        };
        // Choosing with nothing selected and choosing a folder each raise notice 234, leave the
        // result at -1 and send the owner no 1066 message.
        SendMessage(&dlg, CMacroSelectDlg::kChooseId, 0, NotifyClick); // nothing selected
        clickRow(0);                                                    // the folder
        QCOMPARE(selection, folder);
        SendMessage(&dlg, CMacroSelectDlg::kChooseId, 0, NotifyClick);
        QCOMPARE(notices, (std::vector<int>{234, 234}));
        QCOMPARE(dlg.result(), -1);
        QVERIFY(owner.MessagesNumbered(1066).empty());

        QTest::keyClick(&dlg, Qt::Key_Return);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), -1);

        clickRow(1);
        QCOMPARE(selection, top);
        SendMessage(&dlg, CMacroSelectDlg::kChooseId, 0, NotifyClick);
        QCOMPARE(dlg.result(), kIdOk);
        // Choosing a macro accepts the dialog and sends the owner exactly one 1066 message with
        // 2010 and 0.
        QCOMPARE(owner.MessagesNumbered(1066), (std::vector<test::Message>{{1066, 2010, 0}}));
        QCOMPARE(selection, top); // the owner reads it
    }

    void selectDialogRefusesAMacroLongerThanTheMouseTakes_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<bool>("chosen");
        // These rows check the boundary: exactly MaxMouseMacroEvents keys is accepted, and one
        // more is refused with notice 472.
        QTest::newRow("as many key actions as the mouse takes") << int(MaxMouseMacroEvents) << true;
        QTest::newRow("one more") << int(MaxMouseMacroEvents) + 1 << false;
        QTest::newRow("as many as the editor once allowed") << int(MacroKey::kMaxCommandActions) << false;
    }

    void selectDialogRefusesAMacroLongerThanTheMouseTakes()
    {
        QFETCH(int, keys);
        QFETCH(bool, chosen);
        // As a library of an earlier version can hold it: a press and a delay for each key.
        MacroLibrary lib;
        MacroLocation where;
        lib.AddMacroKey(u"long", where);
        MacroKey& macro = *lib.ItemAt(where)->key;
        for (int n = 0; n < keys; ++n) {
            macro.InsertAction(macro.ActionCount, A::Key(0x41, false));
            macro.InsertAction(macro.ActionCount, A::Delay(5));
        }
        // The stored count of keys is set by hand, while each key adds two actions, a press and a
        // delay.
        macro.MacroCommandActionNum = static_cast<std::uint8_t>(keys);
        MacroLocation selection;

        test::RecordingDlg owner;
        CMacroSelectDlg dlg(lib, selection, &owner);
        std::vector<int> notices;
        dlg.Notice = [&notices](QWidget*, int text) { notices.push_back(text); };
        dlg.OnInitDialog();
        dlg.setResult(-1);
        // The selection is set after OnInitDialog because initialisation resets it to None.
        selection = where;
        SendMessage(&dlg, CMacroSelectDlg::kChooseId, 0, NotifyClick);
        QCOMPARE(notices, chosen ? std::vector<int>{} : std::vector<int>{472});
        QCOMPARE(dlg.result(), chosen ? int(kIdOk) : -1);
        QCOMPARE(owner.MessagesNumbered(1066).size(), std::size_t(chosen ? 1 : 0));
    }

    void selectDialogScrollsItsTree()
    {
        MacroLibrary lib;
        for (int n = 0; n < 30; ++n) {
            MacroLocation l;
            std::u16string name = u"m__";
            // Each index gets a distinct name from two letters, for example 0 gives "mAa" and 27
            // gives "mBb".
            name[1] = char16_t(u'A' + n % 26);
            name[2] = char16_t(u'a' + n / 26);
            lib.AddMacroKey(name, l);
        }
        MacroLocation selection;
        CMacroSelectDlg dlg(lib, selection);
        dlg.OnInitDialog();
        const QPoint overTree(dlg.Tree()->Rect.left + 5, dlg.Tree()->Rect.top + 5);
        // One wheel notch down (-120) over the tree scrolls it by one row, and the scroll bar
        // position follows.
        dlg.OnWheel(-120, overTree);
        QCOMPARE(dlg.Tree()->FirstRow, 1);
        QCOMPARE(dlg.ScrollBar()->ScrollPos, 1);
        // A wheel turn outside the tree leaves the tree where it is.
        dlg.OnWheel(-120, QPoint(2, 2)); // not over the tree
        QCOMPARE(dlg.Tree()->FirstRow, 1);
        // A press below the thumb moves the tree 12 rows, from 1 to 13, and the bar's range equals
        // the 30 rows.
        SendMessage(&dlg, CMacroSelectDlg::kScrollId, kScrollPartBelowThumb, NotifyPress);
        QCOMPARE(dlg.Tree()->FirstRow, 13);
        QCOMPARE(dlg.ScrollBar()->Range, 30);
        // Selecting a row below the view scrolls it into view.
        dlg.Tree()->FirstRow = 0;
        dlg.Tree()->SelectedRow = 29;
        SendMessage(&dlg, CMacroSelectDlg::kTreeId, 0, NotifyClick);
        // Selecting row 29 scrolls the tree until the last row sits at the bottom of the view.
        QCOMPARE(dlg.Tree()->FirstRow, 30 - dlg.Tree()->VisibleRowCount);
    }
};

QTEST_MAIN(TestMacroDialogs)
#include "test_macro_dialogs.moc"
