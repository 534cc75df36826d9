// SPDX-License-Identifier: GPL-2.0-or-later
// The macro tree and action list views and their scroll bars: selection, folder toggling,
// notifications, what each row draws, and the list and bar moving together.

#include "core/process_values.h"
#include "gui/macros/macro_list_views.h"
#include "macros/macro_library.h"
#include "skin_test_util.h"
#include "ui/row_list_scroll.h"
#include "ui/vscroll_bar.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// Each icon is written in initTestCase as a solid image of one colour, so a pixel read from a
// rendering tells which icon, if any, was drawn there; the sizes beside them are the image sizes
// in pixels at scale 1.
const QColor kOpenIcon(0, 255, 0);    // 10 × 12
const QColor kClosedIcon(255, 0, 0);  // 10 × 12
const QColor kPressIcon(0, 0, 255);   // 8 × 9
const QColor kReleaseIcon(255, 255, 0);
const QColor kDelayIcon(255, 0, 255);
// The colours the views paint for their empty area and for a selected row; the pixel checks
// compare renderings against them.
const QColor kListBackground = ToQColor(0x4B4B4B);
const QColor kSelected = ToQColor(0xDEA035);

// The manager's tree: (25, 54, 168, 323), 13 rows at scale 1.
const UiRect kTreeRect{25, 54, 168, 323};
// The action list's rectangle has the same 143 × 269 size as the tree, so it also shows 13 rows of
// 20 pixels at scale 1.
const UiRect kActionRect{190, 54, 333, 323};

using Loc = MacroLocation;

// Mouse input through the dialog, which hands it to the control under the pointer.
void Press(CDlgBase& dlg, const QPoint& p)
{
    // The pointer moves to the point first, as with a real mouse, so the dialog sees the pointer
    // over the target control before the button goes down.
    dlg.OnMouseMove(0, p);
    dlg.OnLButtonDown(kMkLButton, p);
}
// No move before the release: every test releases at the point where it pressed.
void Release(CDlgBase& dlg, const QPoint& p)
{
    dlg.OnLButtonUp(0, p);
}
// Only the button-up is sent; the right-click test shows that selecting and notifying both happen
// on this release.
void RightClick(CDlgBase& dlg, const QPoint& p)
{
    dlg.OnMouseMove(0, p);
    dlg.OnRButtonUp(0, p);
}
// Only the double-click message is sent, with no single presses before it, so the notices it
// causes are double-click notices alone.
void DoubleClick(CDlgBase& dlg, const QPoint& p)
{
    dlg.OnMouseMove(0, p);
    dlg.OnLButtonDblClk(0, p);
}

// F0/ { a, Sub/ { x, y }, b }  m1  F1/ { c }
struct Library {
    MacroLibrary lib;
    // Where each named item landed, as written back by AddFolder and AddMacroKey through their
    // location argument.
    Loc f0, sub, m1, f1;
    // With every folder closed, this library shows three rows: F0, m1, F1.
    Library()
    {
        Loc l;
        lib.AddFolder(u"F0", l);
        f0 = l;
        // Each Add call overwrites its location argument with the new item's location, so `in` is
        // reset to the parent before every child.
        Loc in = f0;
        lib.AddMacroKey(u"a", in);
        in = f0;
        lib.AddFolder(u"Sub", in);
        sub = in;
        // A fresh copy of sub for each child, for the same reason.
        for (const char16_t* name : {u"x", u"y"}) {
            Loc s = sub;
            lib.AddMacroKey(name, s);
        }
        in = f0;
        lib.AddMacroKey(u"b", in);
        // Back to top level: m1 is added after F0, so it is top-level row 1 and F1 row 2.
        l = Loc::None();
        lib.AddMacroKey(u"m1", l);
        m1 = l;
        l = Loc::None();
        lib.AddFolder(u"F1", l);
        f1 = l;
        in = f1;
        lib.AddMacroKey(u"c", in);
    }
};

} // namespace

// The views are driven through a RecordingDlg; the tests read back the notices sent under an id
// with MessagesNumbered, the invalidated rectangles, and a rendering of the client area for pixel
// checks.
class TestMacroViews : public QObject {
    Q_OBJECT

private:
    // Holds the icon images for the whole run; the paths in open_, closed_, press_, release_ and
    // delay_ point into it.
    QTemporaryDir dir_;
    QString open_, closed_, press_, release_, delay_;

    // One tree view and its bar over the sample library. The view writes its choice into
    // selection, which starts at Level0(5), past the three top-level items, so a test can see that
    // a press changed it.
    struct Tree {
        RecordingDlg dlg;
        Library data;
        Loc selection = Loc::Level0(5);
        CEditShowList* view = nullptr;
        CVScrollBar* bar = nullptr;
    };
    // The view keeps t.data.lib and t.selection, so the Tree must stay where it is while the view
    // is used.
    void MakeTree(Tree& t, const UiRect& rect = kTreeRect)
    {
        t.dlg.resize(560, 380);
        t.view = t.dlg.AddControl(0, std::make_unique<CEditShowList>(&t.dlg, rect, t.data.lib, t.selection));
        QVERIFY(t.view->LoadFolderImages(open_, closed_));
        // The bar stands just right of the default tree rectangle; its arrows are blank images,
        // since only the list's pixels are checked.
        t.bar = t.dlg.AddControl(0, std::make_unique<CVScrollBar>(&t.dlg, 2021, UiRect{169, 53, 187, 324}));
        t.bar->SetArrows(QImage(54, 16, QImage::Format_ARGB32), QImage(54, 16, QImage::Format_ARGB32));
    }
    // The middle of view row viewRow, x pixels in from the view's left, in dialog coordinates:
    // with 20-pixel rows and top 54, row 2 gives y = 54 + 40 + 10 = 104.
    static QPoint RowPoint(const CRowListBase& view, int viewRow, int x)
    {
        return {view.Rect.left + x, view.Rect.top + viewRow * view.RowHeight() + view.RowHeight() / 2};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Folder icons are 10 × 12 and action icons 8 × 9; the pixel offsets below depend on these
        // sizes, for example the level-1 indent of 10 + 3.
        open_ = WriteSolidImage(dir_, "open.png", 10, 12, kOpenIcon);
        closed_ = WriteSolidImage(dir_, "closed.png", 10, 12, kClosedIcon);
        press_ = WriteSolidImage(dir_, "down.png", 8, 9, kPressIcon);
        release_ = WriteSolidImage(dir_, "up.png", 8, 9, kReleaseIcon);
        delay_ = WriteSolidImage(dir_, "time.png", 8, 9, kDelayIcon);
    }
    // UiScale is global, so it is reset around each test to keep a scaled test from leaking into
    // the next.
    void init() { UiScale = 1.0f; }
    void cleanup() { UiScale = 1.0f; }

    void visibleRowsAndIdsAreFixed_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rows");
        // Rows are the height over the scaled row height, rounded to nearest: 269 / 20 = 13.45
        // gives 13, 250 / 20 = 12.5 gives 13, 249 / 20 = 12.45 gives 12, and 403 / 30 = 13.43
        // gives 13 at 1.5.
        QTest::newRow("manager at 1") << 1.0f << 269 << 13;
        QTest::newRow("half a row counts") << 1.0f << 250 << 13;
        QTest::newRow("less than half does not") << 1.0f << 249 << 12;
        QTest::newRow("manager at 2") << 2.0f << 538 << 13;
        QTest::newRow("at 1.5") << 1.5f << 403 << 13;
    }
    void visibleRowsAndIdsAreFixed()
    {
        QFETCH(float, scale);
        QFETCH(int, height);
        QFETCH(int, rows);
        UiScale = scale;
        MacroLibrary lib;
        Loc sel;
        CEditShowList tree(nullptr, UiRect{0, 0, 100, height}, lib, sel);
        // The 7 and 9 passed here do not become the Id: trees keep 2015 and action lists keep 2020
        // whatever the second argument.
        CImageShowList actions(nullptr, 7, UiRect{0, 0, 100, height});
        CEditShowList globalTree(nullptr, 9, UiRect{0, 0, 100, height});
        QCOMPARE(tree.VisibleRowCount, rows);
        QCOMPARE(actions.VisibleRowCount, rows);
        QCOMPARE(tree.Id, 2015u);
        QCOMPARE(globalTree.Id, 2015u);
        QCOMPARE(actions.Id, 2020u);
        // A new tree has nothing selected, and an action list starts at its first row.
        QCOMPARE(tree.SelectedRow, -1);
        QCOMPARE(actions.FirstRow, 0);
    }

    void clickSelectsAndTheIconTogglesAFolder_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("opens");
        // Sub is at level 1: the icon reaches icon width × scale × 2 = 20 (40 at scale 2).
        QTest::newRow("icon") << 1.0f << 15 << true;
        QTest::newRow("edge of the reach") << 1.0f << 19 << true;
        QTest::newRow("name") << 1.0f << 20 << false;
        QTest::newRow("icon at 2") << 2.0f << 39 << true;
        QTest::newRow("name at 2") << 2.0f << 40 << false;
    }
    void clickSelectsAndTheIconTogglesAFolder()
    {
        QFETCH(float, scale);
        QFETCH(int, x);
        QFETCH(bool, opens);
        UiScale = scale;
        Tree t;
        // At scale 1 this is kTreeRect; scaling the whole rectangle keeps 13 visible rows at every
        // scale.
        MakeTree(t, UiRect::Scaled(25, 54, 143, 269, scale));
        // With F0 open, its children show: F0, a, Sub, b, m1, F1, which puts Sub at row 2.
        t.data.lib.ItemAt(t.data.f0)->MacroItemFolderIsOpen = 1;
        QCOMPARE(t.view->RowCount(), 6); // F0, a, Sub, b, m1, F1
        // The press both selects the row and, on the icon, toggles the folder; the click notice
        // waits for the release.
        Press(t.dlg, RowPoint(*t.view, 2, x));
        QCOMPARE(t.view->SelectedRow, 2);
        QCOMPARE(t.selection, t.data.sub);
        QCOMPARE(t.data.lib.ItemAt(t.data.sub)->MacroItemFolderIsOpen, opens ? 1 : 0);
        QVERIFY(t.dlg.MessagesNumbered(2015).empty()); // nothing on the press
        Release(t.dlg, RowPoint(*t.view, 2, x));
        QCOMPARE(t.dlg.MessagesNumbered(2015), (std::vector<Message>{{2015, 0, NotifyClick}}));
        // Opened, its children follow it.
        QCOMPARE(t.data.lib.RowToLocation(3), opens ? Loc::Level2(0, 1, 0) : Loc::Level1(0, 2));
    }

    void pressBelowTheRowsSelectsNothing()
    {
        Tree t;
        MakeTree(t);
        // With all folders closed, view row 1 is m1.
        Press(t.dlg, RowPoint(*t.view, 1, 50));
        QCOMPARE(t.selection, t.data.m1);
        Release(t.dlg, RowPoint(*t.view, 1, 50));
        Press(t.dlg, RowPoint(*t.view, 3, 50)); // 3 rows: F0, m1, F1
        QCOMPARE(t.view->SelectedRow, -1);
        QCOMPARE(t.selection, Loc::None());
        Release(t.dlg, RowPoint(*t.view, 3, 50));

        // Scrolled down, a press on a row of the view past the data selects nothing either.
        t.view->FirstRow = 2;
        // At FirstRow 2, view row 0 is data row 2, F1; view row 1 would be data row 3, which does
        // not exist.
        Press(t.dlg, RowPoint(*t.view, 0, 50));
        QCOMPARE(t.selection, t.data.f1);
        Release(t.dlg, RowPoint(*t.view, 0, 50));
        Press(t.dlg, RowPoint(*t.view, 1, 50));
        QCOMPARE(t.view->SelectedRow, -1);
        QCOMPARE(t.selection, Loc::None());
    }

    void rightClickSelectsAndSendsThePoint()
    {
        Tree t;
        MakeTree(t);
        ClickPoint seen{-1, -1};
        Loc selectionAtNotice;
        // The click point arrives as a pointer in wParam, so it is copied out inside the handler,
        // together with the selection at that moment, which shows the selection is made before the
        // notice is sent.
        t.dlg.OnMessageNumber(2015, [&](WParam w, LParam code) {
            if (code == NotifyRightClick) {
                seen = *reinterpret_cast<const ClickPoint*>(w);
                selectionAtNotice = t.selection;
            }
            return LResult(0);
        });
        // On a closed folder's icon: selected, not opened.
        RightClick(t.dlg, RowPoint(*t.view, 0, 3));
        QCOMPARE(selectionAtNotice, t.data.f0);
        QCOMPARE(t.data.lib.ItemAt(t.data.f0)->MacroItemFolderIsOpen, 0);
        // The point is in dialog coordinates: 25 + 3 = 28, not the 3 within the view.
        QCOMPARE(seen.x, kTreeRect.left + 3);
        // Below the last row: no selection, and the notice still comes.
        const QPoint below = RowPoint(*t.view, 8, 40);
        RightClick(t.dlg, below);
        QCOMPARE(selectionAtNotice, Loc::None());
        QCOMPARE(t.view->SelectedRow, -1);
        QCOMPARE(seen.x, below.x());
        QCOMPARE(seen.y, below.y());
        QCOMPARE(t.dlg.MessagesNumbered(2015).size(), std::size_t(2));
    }

    void doubleClickFlipsTheOpenFlag()
    {
        Tree t;
        MakeTree(t);
        const QPoint folderName = RowPoint(*t.view, 0, 60);
        // A double-click on the name, 60 pixels in and past the icon, opens F0: its three children
        // make six rows. The second one closes it again.
        DoubleClick(t.dlg, folderName);
        QCOMPARE(t.data.lib.ItemAt(t.data.f0)->MacroItemFolderIsOpen, 1);
        QCOMPARE(t.view->RowCount(), 6);
        DoubleClick(t.dlg, folderName);
        QCOMPARE(t.data.lib.ItemAt(t.data.f0)->MacroItemFolderIsOpen, 0);
        QCOMPARE(t.view->RowCount(), 3);

        // A macro row: its flag flips, nothing shows it.
        DoubleClick(t.dlg, RowPoint(*t.view, 1, 60));
        // The double-click also selects the row it hits, m1.
        QCOMPARE(t.view->SelectedRow, 1);
        QCOMPARE(t.view->RowCount(), 3);
        // Below the rows: no notice.
        DoubleClick(t.dlg, RowPoint(*t.view, 9, 60));
        // Three notices: two on F0 and one on m1; the double-click below the rows sends none.
        QCOMPARE(t.dlg.MessagesNumbered(2015).size(), std::size_t(3));
        for (const Message& m : t.dlg.MessagesNumbered(2015))
            QCOMPARE(m.lParam, NotifyDblClick);
    }

    void treeRowsDrawIconsIndentsAndSelection()
    {
        // Checked at scales 1 and 2; every pixel offset below is multiplied by s.
        for (float scale : {1.0f, 2.0f}) {
            UiScale = scale;
            Tree t;
            MakeTree(t, UiRect::Scaled(25, 54, 143, 269, scale));
            t.dlg.resize(int(560 * scale), int(380 * scale));
            t.data.lib.ItemAt(t.data.f0)->MacroItemFolderIsOpen = 1;
            t.data.lib.ItemAt(t.data.sub)->MacroItemFolderIsOpen = 1;
            t.view->SelectedRow = 1;
            const QImage picture = t.dlg.RenderClient();
            const int s = int(scale);
            // Rows start two scaled pixels inside the view, which is the list's margin.
            const int rowLeft = t.view->Rect.left + 2 * s;
            const int rowHeight = 20 * s;
            auto rowTop = [&](int n) { return t.view->Rect.top + n * rowHeight; };
            // Row 0, F0 (open, level 0): open icon at the row's left, one pixel down.
            QCOMPARE(PixelAt(picture, rowLeft, rowTop(0) + s), kOpenIcon);
            // The icon's far corner: 10 wide from rowLeft and 12 tall from one pixel down, so x +
            // 9 and y + 12 at scale 1.
            QCOMPARE(PixelAt(picture, rowLeft + 10 * s - 1, rowTop(0) + 12 * s), kOpenIcon);
            // The row's top pixel lies above the icon.
            QCOMPARE(PixelAt(picture, rowLeft, rowTop(0)), kListBackground);
            // Row 1, "a" selected: the row is filled, the list's two-pixel margin is not.
            QCOMPARE(PixelAt(picture, rowLeft, rowTop(1) + 1), kSelected);
            QCOMPARE(PixelAt(picture, t.view->Rect.right - 2 * s - 1, rowTop(1) + 1), kSelected);
            QCOMPARE(PixelAt(picture, t.view->Rect.left, rowTop(1) + 1), kListBackground);
            // Row 2, Sub (open, level 1): the icon one indent (icon width + 3) in.
            QCOMPARE(PixelAt(picture, rowLeft + 13 * s, rowTop(2) + s), kOpenIcon);
            // The pixel just left of the indented icon is still background.
            QCOMPARE(PixelAt(picture, rowLeft + 13 * s - 1, rowTop(2) + s), kListBackground);
            // Row 7, F1 (closed): the closed icon.
            QCOMPARE(PixelAt(picture, rowLeft, rowTop(7) + s), kClosedIcon);
            // Text starts: a level-2 macro two indents right of a level-0 macro.
            QCOMPARE(t.view->TextIndent(0, false), 0);
            // A true second argument adds one indent: (1, true) gives the same 26 at scale 1 as
            // (2, false). With both folders open the rows are F0, a, Sub, x, y, b, m1, F1, so F1
            // is row 7 and row 9 is empty.
            QCOMPARE(t.view->TextIndent(2, false), 2 * 13 * s);
            QCOMPARE(t.view->TextIndent(1, true), 2 * 13 * s);
            // Nothing drawn past the rows.
            QCOMPARE(PixelAt(picture, rowLeft, rowTop(9) + 5), kListBackground);
        }
    }

    void adjustFirstRow_data()
    {
        QTest::addColumn<int>("rows");     // top-level macros in the library
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expected");
        // 13 visible rows.
        QTest::newRow("no selection, all fit") << 10 << 4 << -1 << 0;
        // A selection below the view becomes the last visible row: 20 − 13 + 1 = 8. Row 12 is
        // already the last visible row at first 0, so nothing moves.
        QTest::newRow("selection below the view") << 40 << 0 << 20 << 8;
        QTest::newRow("selection the last visible") << 40 << 0 << 12 << 0;
        QTest::newRow("selection above the view stays") << 40 << 20 << 5 << 20;
        // With 20 rows, the last start that fills the view is 20 − 13 = 7, so a first row of 15
        // comes back to 7, with or without a selection.
        QTest::newRow("rows end before the view") << 20 << 15 << 16 << 7;
        QTest::newRow("no selection, view past the end") << 20 << 15 << -1 << 7;
        // Five rows all fit, so the first row is 0 whatever was set.
        QTest::newRow("never negative") << 5 << 3 << 2 << 0;
    }
    void adjustFirstRow()
    {
        QFETCH(int, rows);
        QFETCH(int, first);
        QFETCH(int, selected);
        QFETCH(int, expected);
        MacroLibrary lib;
        // Only top-level macros, so each macro is one view row.
        for (int n = 0; n < rows; ++n) {
            Loc l;
            lib.AddMacroKey(u"m" + std::u16string(1, char16_t(u'A' + n)), l);
        }
        Loc sel;
        // No dialog is needed here: AdjustFirstRow is given only the rows, FirstRow and
        // SelectedRow.
        CEditShowList tree(nullptr, kTreeRect, lib, sel);
        tree.FirstRow = first;
        tree.SelectedRow = selected;
        tree.AdjustFirstRow();
        QCOMPARE(tree.FirstRow, expected);
    }

    void actionRowsDrawTheirIcons()
    {
        for (float scale : {1.0f, 2.0f}) {
            UiScale = scale;
            RecordingDlg dlg;
            dlg.resize(int(560 * scale), int(380 * scale));
            auto* list = dlg.AddControl(0, std::make_unique<CImageShowList>(&dlg, 0, UiRect::Scaled(190, 54, 143, 269, scale)));
            QVERIFY(list->LoadIcons(release_, press_, delay_));
            MacroKey macro(u"M");
            macro.InsertAction(0, MacroAction::Delay(500));
            macro.InsertAction(1, MacroAction::Key(0x41, false));
            macro.InsertAction(2, MacroAction::Key(0x41, true));
            macro.InsertAction(3, MacroAction::Movement(0xE5, -3));
            list->ShownMacro = &macro;
            list->SelectedRow = 2;
            const QImage picture = dlg.RenderClient();
            const int s = int(scale);
            // Text starts 17 scaled pixels in. Each icon is sampled 15 back from that and 3 down
            // in its 20-pixel row, which falls inside the 8 × 9 icon.
            const int rowLeft = list->Rect.left + 17 * s;
            auto iconAt = [&](int n) {
                return PixelAt(picture, rowLeft - 15 * s, list->Rect.top + n * 20 * s + 3 * s);
            };
            QCOMPARE(iconAt(0), kDelayIcon);
            QCOMPARE(iconAt(1), kPressIcon);
            QCOMPARE(iconAt(2), kReleaseIcon);
            QCOMPARE(iconAt(3), kPressIcon); // a movement has no release bit
            // The selected row 2 is filled up to the two-pixel margin at the right; row 1 is not
            // filled.
            QCOMPARE(PixelAt(picture, list->Rect.right - 2 * s - 1, list->Rect.top + 2 * 20 * s + 1), kSelected);
            QCOMPARE(PixelAt(picture, list->Rect.right - 2 * s - 1, list->Rect.top + 1 * 20 * s + 1), kListBackground);
            // There are only four actions, so view row 4 draws nothing.
            QCOMPARE(iconAt(4), kListBackground);

            // Scrolled: row 0 of the view shows action 2.
            list->FirstRow = 2;
            // Action 2 is the release of A, so view row 0 now shows the release icon.
            QCOMPARE(PixelAt(dlg.RenderClient(), rowLeft - 15 * s, list->Rect.top + 3 * s), kReleaseIcon);
            // No macro: only the background.
            list->ShownMacro = nullptr;
            QCOMPARE(PixelAt(dlg.RenderClient(), rowLeft - 15 * s, list->Rect.top + 3 * s), kListBackground);
        }
    }

    void actionListSelectsWithinTheActions()
    {
        RecordingDlg dlg;
        dlg.resize(560, 380);
        auto* list = dlg.AddControl(0, std::make_unique<CImageShowList>(&dlg, 0, kActionRect));
        MacroKey macro(u"M");
        for (int n = 0; n < 20; ++n)
            macro.InsertAction(unsigned(n), MacroAction::Key(uint8_t(0x41 + n), false));
        // No macro: a press selects nothing.
        Press(dlg, RowPoint(*list, 1, 40));
        Release(dlg, RowPoint(*list, 1, 40));
        QCOMPARE(list->SelectedRow, -1);
        list->ShownMacro = &macro;
        list->FirstRow = 5;
        // At FirstRow 5, view row 3 is action 5 + 3 = 8.
        Press(dlg, RowPoint(*list, 3, 40));
        QCOMPARE(list->SelectedRow, 8);
        Release(dlg, RowPoint(*list, 3, 40));
        // Past the last action (rows 15..19 of the view hold nothing): the selection stays.
        list->FirstRow = 10;
        // View row 11 is action 10 + 11 = 21, past the 20 actions, so the selection stays at 8.
        Press(dlg, RowPoint(*list, 11, 40));
        QCOMPARE(list->SelectedRow, 8);
        Release(dlg, RowPoint(*list, 11, 40));
        DoubleClick(dlg, RowPoint(*list, 0, 40));
        // Each release over the list sends a click, even the first one, when no macro was shown,
        // so the three releases send three clicks and the double-click sends one more notice.
        QCOMPARE(dlg.MessagesNumbered(2020),
                 (std::vector<Message>{{2020, 0, NotifyClick}, {2020, 0, NotifyClick}, {2020, 0, NotifyClick},
                                       {2020, 0, NotifyDblClick}}));
    }

    void scrollBarAndListMoveTogether_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("expected");
        // 13 visible rows; 30 rows end at first row 17.
        QTest::newRow("down arrow") << 30 << 0 << int(kScrollPartDownArrow) << 1;
        QTest::newRow("down arrow at the end") << 30 << 17 << int(kScrollPartDownArrow) << 17;
        QTest::newRow("up arrow") << 30 << 5 << int(kScrollPartUpArrow) << 4;
        QTest::newRow("up arrow at the top") << 30 << 0 << int(kScrollPartUpArrow) << 0;
        // A page is one less than the 13 visible rows: page down from 0 lands on 12, and page up
        // from 15 lands on 3.
        QTest::newRow("page down") << 30 << 0 << int(kScrollPartBelowThumb) << 12;
        // 10 + 12 = 22 would pass the last start, 30 − 13 = 17, so the page stops at 17.
        QTest::newRow("page down stops at the end") << 30 << 10 << int(kScrollPartBelowThumb) << 17;
        QTest::newRow("page up") << 30 << 15 << int(kScrollPartAboveThumb) << 3;
        QTest::newRow("page up stops at 0") << 30 << 5 << int(kScrollPartAboveThumb) << 0;
        QTest::newRow("thumb press moves nothing") << 30 << 5 << int(kScrollPartThumb) << 5;
        QTest::newRow("all rows fit") << 10 << 0 << int(kScrollPartDownArrow) << 0;
        // With no rows there is nowhere to go, so the first row stays at 0.
        QTest::newRow("no rows") << 0 << 0 << int(kScrollPartBelowThumb) << 0;
    }
    void scrollBarAndListMoveTogether()
    {
        QFETCH(int, rows);
        QFETCH(int, first);
        QFETCH(int, part);
        QFETCH(int, expected);
        RecordingDlg dlg;
        dlg.resize(560, 380);
        auto* list = dlg.AddControl(0, std::make_unique<CImageShowList>(&dlg, 0, kActionRect));
        auto* bar = dlg.AddControl(0, std::make_unique<CVScrollBar>(&dlg, 2022, UiRect{334, 53, 352, 324}));
        MacroKey macro(u"M");
        for (int n = 0; n < rows; ++n)
            macro.InsertAction(unsigned(n), MacroAction::Delay(unsigned(n)));
        list->ShownMacro = &macro;
        // A bar left with the numbers of a longer list must not move a shorter one.
        bar->SetScrollInfo(0, 13, 300);
        list->FirstRow = first;
        dlg.Forget();
        // ScrollListByPart returns whether the list moved. Only then are the bar's position, page
        // and range set from the list and the list's rectangle invalidated.
        QCOMPARE(ScrollListByPart(*list, *bar, WParam(part)), expected != first);
        QCOMPARE(list->FirstRow, expected);
        if (expected != first) {
            QCOMPARE(bar->ScrollPos, expected);
            QCOMPARE(bar->Page, 13);
            QCOMPARE(bar->Range, rows);
            QVERIFY(std::find(dlg.invalidated.begin(), dlg.invalidated.end(), list->Rect) != dlg.invalidated.end());
        }
    }

    void wheelDragAndEnd()
    {
        RecordingDlg dlg;
        dlg.resize(560, 380);
        auto* list = dlg.AddControl(0, std::make_unique<CImageShowList>(&dlg, 0, kActionRect));
        auto* bar = dlg.AddControl(0, std::make_unique<CVScrollBar>(&dlg, 2022, UiRect{334, 53, 352, 324}));
        MacroKey macro(u"M");
        for (int n = 0; n < 30; ++n)
            macro.InsertAction(unsigned(n), MacroAction::Delay(unsigned(n)));
        list->ShownMacro = &macro;

        // +120 is one wheel notch up and −120 one notch down; each notch moves one row here.
        QVERIFY(!ScrollListByWheel(*list, *bar, 120)); // already at the top
        QVERIFY(ScrollListByWheel(*list, *bar, -120));
        QCOMPARE(list->FirstRow, 1);
        QCOMPARE(bar->ScrollPos, 1);
        QVERIFY(ScrollListByWheel(*list, *bar, 120));
        QCOMPARE(list->FirstRow, 0);

        // The end is the last start that fills the view: 30 − 13 = 17.
        ScrollListToEnd(*list, *bar);
        QCOMPARE(list->FirstRow, 17);
        QCOMPARE(bar->ScrollPos, 17);
        QCOMPARE(bar->Range, 30);
        QVERIFY(!ScrollListByWheel(*list, *bar, -120)); // the last row is visible

        bar->ScrollPos = 9; // as a drag leaves it
        QVERIFY(ScrollListToBar(*list, *bar));
        QCOMPARE(list->FirstRow, 9);
        // A bar position past the end is clamped to the last start, 17.
        bar->ScrollPos = 500;
        ScrollListToBar(*list, *bar);
        QCOMPARE(list->FirstRow, 17);

        // Rows that fit do not scroll at all.
        macro.ActionCount = 5;
        // Only the count is lowered to 5, fewer than the 13 visible rows, so neither the wheel nor
        // ScrollListToEnd moves FirstRow from 0.
        list->FirstRow = 0;
        QVERIFY(!ScrollListByWheel(*list, *bar, -120));
        ScrollListToEnd(*list, *bar);
        QCOMPARE(list->FirstRow, 0);
    }
};

// Qt Test runs the private slots in declaration order, with init and cleanup around each test
// function.
QTEST_MAIN(TestMacroViews)
#include "test_macro_views.moc"
