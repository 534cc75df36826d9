// SPDX-License-Identifier: GPL-2.0-or-later
// The macro manager in the real program on a real X server (Xvfb), driven by a real pointer and
// real key presses (xdotool): opened from the main window, a macro created through the tree's
// right-click menu and the name dialog, real keys recorded into it through the keyboard hook, the
// manager closed, the macro given to button 2 through its function list and the select dialog, and
// both the simulated mouse (the macro downloaded) and the library file on disk holding it.

#include "desktop_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using vexmo::test::RunProgram;
constexpr int kWaitMs = vexmo::test::kDesktopWaitMs;

// Design positions (scale 1).
const QPoint kMacroManagerButton(36 + 115, 320 + 12);
const QPoint kTreeInside(25 + 50, 54 + 100);
const QPoint kManagerClose(505 + 7, 3 + 7);
const QPoint kTreeFirstRow(25 + 60, 54 + 10);
const QPoint kRecordButton(370 + 45, 53 + 9);
// Button 2's combo in the main window, and the function list's "Macro" row (the ninth row of the
// list that opens beside the combo), both in the main window's coordinates.
const QPoint kCombo2(82 + 81, 111 + 10);
const QPoint kMacroRow(324, 122 + 8 * 22);
const QPoint kSelectChoose(232 + 32, 333 + 11);
const QPoint kMainExit(1092 + 7, 12 + 7);

} // namespace

class TestMacroManagerX11 : public QObject {
    Q_OBJECT

private:
    vexmo::test::DesktopSession desk_;
    QProcess vexmo_;

    // The program's visible window of this width, or nothing.
    QString WindowOfWidth(int width)
    {
        const QStringList windows =
            desk_.Xdotool({"search", "--onlyvisible", "--pid", QString::number(vexmo_.processId())})
                .split('\n', Qt::SkipEmptyParts);
        for (const QString& w : windows)
            if (desk_.Xdotool({"getwindowgeometry", "--shell", w}).contains(QStringLiteral("WIDTH=%1\n").arg(width)))
                return w;
        return {};
    }

    // The server delivers the move before the click.
    void ClickIn(const QString& window, const QPoint& at, int button = 1)
    {
        desk_.Xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y())});
        desk_.Xdotool({"click", QString::number(button)});
    }

    // Clicks, then waits for `sign` (a window come or gone) given after the click.
    bool ClickAndWaitFor(const QString& window, const QPoint& at, const QString& sign, int button = 1)
    {
        const auto mark = desk_.SignMark();
        ClickIn(window, at, button);
        return desk_.WaitForSign(sign, mark);
    }

private slots:
    void initTestCase()
    {
        if (const QString missing = vexmo::test::DesktopSession::Missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(desk_.Start());
    }

    void cleanupTestCase()
    {
        if (vexmo_.state() != QProcess::NotRunning) {
            vexmo_.kill();
            vexmo_.waitForFinished(kWaitMs);
        }
        desk_.Stop();
    }

    void newMacroThroughTheTreeMenu()
    {
        vexmo_.setProcessEnvironment(desk_.Env());
        vexmo_.setProcessChannelMode(QProcess::ForwardedChannels);
        vexmo_.start(VEXMO_BIN, {});
        QVERIFY(vexmo_.waitForStarted(kWaitMs));
        QVERIFY(desk_.WaitForSign("shown CVexmoDlg", 0));
        const QString main = WindowOfWidth(1127);
        QVERIFY(!main.isEmpty());

        QVERIFY(ClickAndWaitFor(main, kMacroManagerButton, "shown CMacroManagerDlg"));
        const QString manager = WindowOfWidth(528);
        QVERIFY(!manager.isEmpty());

        // Right click in the empty tree: the menu opens at the pointer; its first row is
        // "New macro".
        QVERIFY(ClickAndWaitFor(manager, kTreeInside, "shown CMacroMenuPopup", 3));
        QVERIFY(ClickAndWaitFor(manager, kTreeInside + QPoint(60, 11), "shown CMacroKeyOrFolderNameDlg"));
        const QString nameDialog = WindowOfWidth(319);
        QVERIFY(!nameDialog.isEmpty());
        desk_.Xdotool({"windowfocus", "--sync", nameDialog});
        // Escape does not close it; Enter is OK. (Had Escape closed it, no macro would be named
        // "Jump" in the library checked at the end.)
        auto mark = desk_.SignMark();
        desk_.Xdotool({"type", "--delay", "40", "Jump"});
        desk_.Xdotool({"key", "Escape", "Return"});
        QVERIFY(desk_.WaitForSign("hidden CMacroKeyOrFolderNameDlg", mark));
        QCOMPARE(desk_.Signs().Lines().mid(mark).count("hidden CMacroKeyOrFolderNameDlg"), 1);

        // Record real keys into it: Return goes into the macro instead of pressing anything, and
        // the recording ends only by the record button. The server hands the program the clicks
        // and the keys in the order they were made, so each reaches it in its turn.
        ClickIn(manager, kTreeFirstRow);
        ClickIn(manager, kRecordButton);
        desk_.Xdotool({"key", "--delay", "120", "a", "Return", "b"});
        ClickIn(manager, kRecordButton);

        // Closing the manager arms an apply, which sends the buttons' macros again where they
        // changed.
        mark = desk_.SignMark();
        ClickIn(manager, kManagerClose);
        QVERIFY(desk_.WaitForSign("applied", mark));
        // Return did not close the manager: only its close button did.
        QCOMPARE(desk_.Signs().Lines().mid(mark).count("hidden CMacroManagerDlg"), 1);
        QCOMPARE(desk_.Signs().Lines().count("hidden CMacroManagerDlg"), 1);

        // Give it to button 2: its function list, the macro row, the select dialog, "Jump". The
        // mouse then holds the macro, downloaded, and button 2 plays it.
        QVERIFY(ClickAndWaitFor(main, kCombo2, "shown CFunctionListPopup"));
        QVERIFY(ClickAndWaitFor(main, kMacroRow, "shown CMacroSelectDlg"));
        const QString select = WindowOfWidth(528);
        QVERIFY(!select.isEmpty());
        ClickIn(select, kTreeFirstRow);
        mark = desk_.SignMark();
        ClickIn(select, kSelectChoose);
        QVERIFY(desk_.WaitForSign("hidden CMacroSelectDlg", mark));
        const auto state = [&] {
            return desk_.Mouse().StateLines();
        };
        QTRY_VERIFY_WITH_TIMEOUT(state().contains("macro1.status=complete"), kWaitMs);
        QVERIFY2(state().filter(QRegularExpression("^slot1=90 ")).size() == 1, qPrintable(state().join(' ')));
        // a, Return and b, each pressed and released (HID usages 04, 28, 05).
        const QString events = state().filter(QRegularExpression("^macro1\\.events=")).value(0);
        for (const char* usage : {"04", "28", "05"})
            QVERIFY2(events.contains(usage), qPrintable(events));
        QVERIFY(desk_.WaitForSign("hidden CProgressBarDlg", mark));

        ClickIn(main, kMainExit);
        QVERIFY(vexmo_.waitForFinished(kWaitMs));
        QCOMPARE(vexmo_.exitCode(), 0);

        QFile library(desk_.Path() + "/config/QuorvaneData20230718A/config/MacroLibraryFile.mlf");
        QVERIFY(library.open(QIODevice::ReadOnly));
        const QByteArray bytes = library.readAll();
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        QVERIFY2(text.contains("\n++++++++MacroItemName=Jump\n"), qPrintable(text.left(300)));
        QVERIFY(text.startsWith("[MacroLibrary]\nMacroKeyIndex=2\n"));
        // Three keys pressed and released: six key actions, with the delays between them.
        QVERIFY2(text.contains("MacroCommandActionNum=6\n"), qPrintable(text.left(600)));
    }
};

QTEST_GUILESS_MAIN(TestMacroManagerX11)
#include "test_macro_manager_x11.moc"
