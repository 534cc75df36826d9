// SPDX-License-Identifier: GPL-2.0-or-later
// The pop-up list window base: creation as a top-most tool window, off-screen rendering, mouse
// forwarding with hover and leave, the deactivation message of each kind, the close message and
// self-deletion, and closing through the opener's pop-up slots.

#include "skin_test_util.h"
#include "ui/wnd_popup.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// Tests the pop-up window base with a three-row list whose rows are painted red and whose hover
// row is painted green, so each behaviour is checked by sampling pixels of the off-screen
// rendering. Each test makes a RecordingDlg the opener, creates the pop-up with Create, and drives
// it either through the Handle* entry points or through real Qt mouse events. It then checks the
// hover row, the capture flags, the messages the dialog recorded, and whether a QPointer to the
// pop-up has gone null. Closing is queued in several tests, so those tests wait with QTRY_VERIFY
// before checking deletion.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

// Message number the test pop-up sends to its parent when the button is released over a row; the
// row index travels as the WParam.
constexpr std::uint32_t kMsgChoice = 1027;
// Rows cover y 0 to 59, so a pop-up 60 pixels tall is exactly filled by the three rows.
constexpr int kRowHeight = 20;

// A list of three rows; the hover row is green, a release on a row reports it to the parent.
class RowPopup : public CWndPopup {
public:
    // The kind must be set before any deactivation, because the deactivation message is chosen
    // from it.
    explicit RowPopup(int kind) { PopupKind = kind; }

    // Counts calls so the creation test can check that Create runs InitUI exactly once.
    void InitUI() override { ++initRuns; }
    // Paints every row red, then repaints only the hover row green; for example, hoverRow 1 fills
    // y 20 to 39.
    void DrawWindow(QPainter& dc, const UiRect& client) override
    {
        dc.fillRect(QRect(0, 0, client.Width(), 3 * kRowHeight), kRed);
        if (hoverRow >= 0)
            dc.fillRect(QRect(0, hoverRow * kRowHeight, client.Width(), kRowHeight), kGreen);
    }
    // Maps a client point to a row index, or -1 outside the list: (10, 25) gives 25 / 20 = 1. The
    // return value is true only when the hover row actually changed.
    bool OnMouseMove(int x, int y) override
    {
        const int row = x >= 0 && x < width() && y >= 0 && y < 3 * kRowHeight ? y / kRowHeight : -1;
        const bool changed = row != hoverRow;
        hoverRow = row;
        return changed;
    }
    // Takes the row from the release point rather than from the last forwarded move, and sends
    // nothing when the release is outside the rows.
    bool OnLButtonUp(int x, int y) override
    {
        OnMouseMove(x, y);
        if (hoverRow >= 0)
            SendToParent(kMsgChoice, static_cast<WParam>(hoverRow), 0);
        return true;
    }
    // Lets each test set the pointer position that the base reads on leave and hover, instead of
    // the real cursor.
    QPoint CursorPos() const override { return cursor; }

    int initRuns = 0;
    int hoverRow = -1;
    // Starts outside the pop-up, so nothing counts as hovered until a test moves it.
    QPoint cursor{-1, -1};
};

// Samples 5 pixels into the given row of the last rendering; row 2 reads (5, 45). The colour shows
// whether that row was drawn as hovered.
QColor RowColour(const CWndPopup& popup, int row)
{
    return PixelAt(popup.RenderedImage(), 5, row * kRowHeight + 5);
}

} // namespace

class TestPopup : public QObject {
    Q_OBJECT

private slots:
    void createShowsATopMostToolWindow()
    {
        RecordingDlg dlg;
        dlg.show();
        auto* popup = new RowPopup(0);
        // The last two arguments become PopupData 5 and PopupParam 9, as the checks below confirm.
        popup->Create(&dlg, QRect(300, 200, 100, 60), 5, 9);
        QPointer<RowPopup> alive = popup;

        const Qt::WindowFlags flags = popup->windowFlags();
        // Only the window-type bits are compared, so the other flags are checked one by one.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags & Qt::FramelessWindowHint);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QCOMPARE(popup->parentWidget(), &dlg);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->geometry(), QRect(300, 200, 100, 60));
        QCOMPARE(popup->X, 300);
        QCOMPARE(popup->Y, 200);
        QCOMPARE(popup->PopupData, 5);
        QCOMPARE(popup->PopupParam, 9);
        QCOMPARE(popup->initRuns, 1);
        QCOMPARE(popup->RenderedImage().size(), QSize(100, 60));
        // Nothing is hovered yet, so row 0 is drawn red.
        QCOMPARE(RowColour(*popup, 0), kRed);

        // No pop-up background resource in the tests: the background stays empty.
        QVERIFY(!popup->LoadPopupBackground());
        QVERIFY(popup->BackgroundImage.isNull());

        popup->close();
        // Closing deletes the pop-up later, so the test waits for the QPointer to clear.
        QTRY_VERIFY(alive.isNull());
    }

    void hoverAndLeave()
    {
        RecordingDlg dlg;
        auto* popup = new RowPopup(0);
        popup->Create(&dlg, QRect(0, 0, 100, 60), 0, 0);
        QPointer<RowPopup> alive = popup;

        // A move over row 1 starts tracking and repaints that row green.
        popup->HandleMouseMove({10, 25});
        QVERIFY(popup->Tracking);
        QCOMPARE(RowColour(*popup, 1), kGreen);

        // Leaving with the button up drops the hover row.
        popup->cursor = QPoint(300, 25);
        // The cursor's x of 300 lies outside the 100-pixel width, so the leave clears the hover
        // row.
        popup->HandleMouseLeave();
        QVERIFY(!popup->Tracking);
        QCOMPARE(popup->hoverRow, -1);
        QCOMPARE(RowColour(*popup, 1), kRed);

        // With the button held the row stays until the release, and moves are not forwarded.
        popup->HandleMouseMove({10, 45});
        // Pressing over row 2 sets both the button state and the capture.
        popup->HandleLButtonDown({10, 45});
        QVERIFY(popup->ButtonDown);
        QVERIFY(popup->Captured);
        // While captured, this move to row 0 is not forwarded, so hoverRow stays 2.
        popup->HandleMouseMove({10, 5});
        QCOMPARE(popup->hoverRow, 2);
        popup->HandleMouseLeave();
        QCOMPARE(RowColour(*popup, 2), kGreen);
        // The release ends the capture and reports row 2 exactly once.
        popup->HandleLButtonUp({10, 45});
        QVERIFY(!popup->ButtonDown);
        QVERIFY(!popup->Captured);
        QCOMPARE(dlg.MessagesNumbered(kMsgChoice), (std::vector<Message>{{kMsgChoice, 2, 0}}));

        // The hover report looks at the pointer but repaints nothing by itself.
        popup->cursor = QPoint(10, 5);
        // Reads CursorPos (10, 5), which gives row 0, but the rendered image is not refreshed.
        popup->HandleMouseHover();
        QCOMPARE(popup->hoverRow, 0);
        QCOMPARE(RowColour(*popup, 0), kRed);

        // The pop-up was never closed, so deleting it directly clears the QPointer at once.
        delete popup;
        QVERIFY(alive.isNull());
    }

    void realMouseEventsReachTheRows()
    {
        RecordingDlg dlg;
        dlg.show();
        auto* popup = new RowPopup(0);
        // Apart from the dialog: the offscreen platform sends the pointer to the first window
        // under it, whatever is on top.
        popup->Create(&dlg, QRect(dlg.frameGeometry().right() + 50, 50, 100, 60), 0, 0);
        // Waits for the exposure so that QTest's synthetic events reach the window.
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Keeps CursorPos in step with the real move, so the base sees the pointer inside.
        popup->cursor = QPoint(10, 25);
        QTest::mouseMove(popup, QPoint(10, 25));
        QCOMPARE(popup->hoverRow, 1);
        // Press and release at y 25 give exactly one choice message, for row 1.
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(10, 25));
        QCOMPARE(dlg.MessagesNumbered(kMsgChoice), (std::vector<Message>{{kMsgChoice, 1, 0}}));
        popup->close();
    }

    void deactivationMessageOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<uint>("message");
        // Expected deactivation message for kinds 0 to 15; a zero means that kind sends nothing.
        const uint messages[] = {1029, 1032, 1042, 1045, 0,    0,    1057, 1126,
                                 1136, 1146, 1156, 1159, 1162, 1165, 1168, 1170};
        for (int kind = 0; kind < 16; ++kind)
            QTest::addRow("kind %d", kind) << kind << messages[kind];
        // A kind past the end of the table is expected to send no message.
        QTest::newRow("unknown kind") << 16 << 0u;
    }

    void deactivationMessageOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(uint, message);
        // Checks the lookup on its own before the window uses it.
        QCOMPARE(PopupDeactivationMessage(kind), std::uint32_t(message));
        RecordingDlg dlg;
        RowPopup popup(kind);
        // Gives the pop-up a parent without Create, so a deactivation has a receiver without
        // showing a window.
        popup.setParent(&dlg, Qt::Tool);
        // The message carries PopupParam as WParam and the kind as LParam; kind 1 gives {1032,
        // 2016, 1}.
        popup.PopupParam = 2016;
        popup.HandleDeactivate();
        if (message == 0)
            QVERIFY(dlg.messages.empty());
        else
            QCOMPARE(dlg.messages, (std::vector<Message>{{message, 2016, kind}}));
    }

    void losingActivationTellsTheParentOnce()
    {
        RecordingDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* popup = new RowPopup(1);
        // The usual answer: close the pop-up's slot.
        dlg.OnMessageNumber(1032, [&](WParam, LParam) {
            dlg.ClosePopup(2);
            return LResult(0);
        });
        popup->Create(&dlg, QRect(300, 200, 100, 60), 0, 2014);
        // Registers the pop-up in slot 2 so that ClosePopup(2) finds it.
        dlg.PopupSlots[2] = popup;
        QPointer<RowPopup> alive = popup;
        // Waits until the pop-up holds activation, so moving activation back to the dialog really
        // deactivates it.
        QTRY_VERIFY(popup->isActiveWindow());

        dlg.activateWindow();
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(dlg.MessagesNumbered(1032), (std::vector<Message>{{1032, 2014, 1}}));
        // A single deactivation leads to exactly one close message.
        QCOMPARE(dlg.MessagesNumbered(kMsgPopupClosed).size(), std::size_t(1));
        QVERIFY(dlg.PopupSlots[2].isNull());
    }

    void closeTellsTheParentBeforeTheWindowGoes()
    {
        RecordingDlg dlg;
        auto* popup = new RowPopup(4);
        popup->Create(&dlg, QRect(0, 0, 100, 60), 0, 0);
        QPointer<RowPopup> alive = popup;
        bool visibleAtMessage = false;
        dlg.OnMessageNumber(kMsgPopupClosed, [&](WParam, LParam) {
            // The handler runs while close is in progress, and the pop-up must still be visible at
            // that point.
            visibleAtMessage = alive && alive->isVisible();
            return LResult(0);
        });
        popup->close();
        QVERIFY(visibleAtMessage);
        // The close message carries zero in both WParam and LParam.
        QCOMPARE(dlg.MessagesNumbered(kMsgPopupClosed), (std::vector<Message>{{kMsgPopupClosed, 0, 0}}));
        QTRY_VERIFY(alive.isNull()); // deleted itself
    }

    void dialogGoesWithItsOpenPopups()
    {
        auto dlg = std::make_unique<RecordingDlg>();
        dlg->show();
        auto* popup = new RowPopup(0);
        popup->Create(dlg.get(), QRect(400, 0, 100, 60), 0, 0);
        QPointer<RowPopup> alive = popup;
        QTRY_VERIFY(popup->isActiveWindow());
        dlg.reset();
        // Destroying the dialog deletes its child pop-ups at once, with no waiting needed.
        QVERIFY(alive.isNull());
    }

    void closePopupSlots()
    {
        RecordingDlg dlg;
        // Two separate controls let the test tell the hovered control from the pressed one.
        auto* hovered = dlg.AddControl(0, std::make_unique<ColourBox>(&dlg, 2013, UiRect{10, 10, 50, 30}, kRed));
        auto* pressed = dlg.AddControl(0, std::make_unique<ColourBox>(&dlg, 2014, UiRect{60, 10, 100, 30}, kRed));
        auto* popup = new RowPopup(0);
        popup->Create(&dlg, QRect(0, 0, 100, 60), 0, 0);
        QPointer<RowPopup> alive = popup;
        dlg.PopupSlots[3] = popup;
        dlg.HoverControl = hovered;
        dlg.PressedControl = pressed;

        // Closing a slot clears it, drops a pressed control that is not also hovered, and queues
        // the close.
        dlg.ClosePopup(3);
        QVERIFY(dlg.PopupSlots[3].isNull());
        QCOMPARE(dlg.PressedControl, nullptr);
        QCOMPARE(pressed->dropped, 1);
        QVERIFY(!alive.isNull()); // the close request is queued
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(dlg.MessagesNumbered(kMsgPopupClosed).size(), std::size_t(1));

        // An empty slot, a slot out of range and a pop-up already gone are all tolerated.
        dlg.PressedControl = pressed;
        // Slot 3 is now empty, so nothing is closed and the pressed control stays.
        dlg.ClosePopup(3);
        dlg.ClosePopup(11);
        dlg.ClosePopup(-1);
        QCOMPARE(dlg.PressedControl, pressed);
        auto* gone = new RowPopup(0);
        gone->Create(&dlg, QRect(0, 0, 10, 10), 0, 0);
        dlg.PopupSlots[0] = gone;
        // Deleting the pop-up nulls the slot's QPointer, so ClosePopup(0) finds the pop-up already
        // gone.
        delete gone;
        dlg.ClosePopup(0);
        QVERIFY(dlg.PopupSlots[0].isNull());

        // A pressed control that is also hovered stays pressed.
        auto* kept = new RowPopup(0);
        kept->Create(&dlg, QRect(0, 0, 10, 10), 0, 0);
        dlg.PopupSlots[1] = kept;
        // The pressed control is also the hovered one, so closing keeps it pressed.
        dlg.HoverControl = pressed;
        dlg.ClosePopup(1);
        QCOMPARE(dlg.PressedControl, pressed);
        QCOMPARE(pressed->dropped, 1);
    }
};

QTEST_MAIN(TestPopup)
#include "test_popup.moc"
