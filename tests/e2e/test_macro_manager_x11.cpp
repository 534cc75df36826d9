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

    void ClickIn(const QString& window, const QPoint& at, int button = 1)
    {
        desk_.Xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(150);
        desk_.Xdotool({"click", QString::number(button)});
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
        QString main;
        QTRY_VERIFY_WITH_TIMEOUT(!(main = WindowOfWidth(1127)).isEmpty(), kWaitMs);
        QTest::qWait(500);

        ClickIn(main, kMacroManagerButton);
        QString manager;
        QTRY_VERIFY_WITH_TIMEOUT(!(manager = WindowOfWidth(528)).isEmpty(), kWaitMs);
        QTest::qWait(300);

        // Right click in the empty tree: the menu opens at the pointer; its first row is
        // "New macro".
        ClickIn(manager, kTreeInside, 3);
        QString menu;
        QTRY_VERIFY_WITH_TIMEOUT(!(menu = WindowOfWidth(162)).isEmpty(), kWaitMs);
        ClickIn(manager, kTreeInside + QPoint(60, 11));

        QString nameDialog;
        QTRY_VERIFY_WITH_TIMEOUT(!(nameDialog = WindowOfWidth(319)).isEmpty(), kWaitMs);
        desk_.Xdotool({"windowfocus", "--sync", nameDialog});
        QTest::qWait(200);
        desk_.Xdotool({"type", "--delay", "40", "Jump"});
        // Escape does not close it; Enter is OK.
        desk_.Xdotool({"key", "Escape"});
        QTest::qWait(200);
        QVERIFY(!WindowOfWidth(319).isEmpty());
        desk_.Xdotool({"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(WindowOfWidth(319).isEmpty(), kWaitMs);

        // Record real keys into it: Return goes into the macro instead of pressing anything, and
        // the recording ends only by the record button.
        ClickIn(manager, kTreeFirstRow);
        QTest::qWait(200);
        ClickIn(manager, kRecordButton);
        QTest::qWait(300);
        desk_.Xdotool({"key", "--delay", "120", "a", "Return", "b"});
        QTest::qWait(300);
        QVERIFY(!WindowOfWidth(528).isEmpty());
        ClickIn(manager, kRecordButton);
        QTest::qWait(300);

        ClickIn(manager, kManagerClose);
        QTRY_VERIFY_WITH_TIMEOUT(WindowOfWidth(528).isEmpty(), kWaitMs);

        // Give it to button 2: its function list, the macro row, the select dialog, "Jump". The
        // mouse then holds the macro, downloaded, and button 2 plays it.
        QTest::qWait(1200); // the progress window of the apply that followed the manager
        ClickIn(main, kCombo2);
        QTRY_VERIFY_WITH_TIMEOUT(!WindowOfWidth(162).isEmpty(), kWaitMs);
        ClickIn(main, kMacroRow);
        QString select;
        QTRY_VERIFY_WITH_TIMEOUT(!(select = WindowOfWidth(528)).isEmpty(), kWaitMs);
        QTest::qWait(300);
        ClickIn(select, kTreeFirstRow);
        ClickIn(select, kSelectChoose);
        QTRY_VERIFY_WITH_TIMEOUT(WindowOfWidth(528).isEmpty(), kWaitMs);
        const auto state = [&] {
            return RunProgram(VEXMO_SIM_BIN, {"ctl", "--socket", desk_.Socket(), "state"}, desk_.Env()).split('\n');
        };
        QTRY_VERIFY_WITH_TIMEOUT(state().contains("macro1.status=complete"), kWaitMs);
        QVERIFY2(state().filter(QRegularExpression("^slot1=90 ")).size() == 1, qPrintable(state().join(' ')));
        // a, Return and b, each pressed and released (HID usages 04, 28, 05).
        const QString events = state().filter(QRegularExpression("^macro1\\.events=")).value(0);
        for (const char* usage : {"04", "28", "05"})
            QVERIFY2(events.contains(usage), qPrintable(events));
        QTest::qWait(1200);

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
