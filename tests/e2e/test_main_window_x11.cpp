// SPDX-License-Identifier: GPL-2.0-or-later
// vexmo on a real X server (Xvfb) with the simulated mouse, driven by a real pointer and real key
// presses (xdotool): the reports the simulated mouse receives must be exactly those the device
// commands compute for the profile the program saved, and the window's own buttons must work.

#include "desktop_session.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using vexmo::test::RunProgram;
constexpr int kWaitMs = vexmo::test::kDesktopWaitMs;

// Design positions (scale 1) of the controls this test uses, as the window lays them out at
// start: DPI levels and report rate open.
const QPoint kRate1000(977 + 36, 308 + 36);
const QPoint kWakeup(50 + 7, 678 + 7);
const QPoint kDebounceHeader(846 + 100, 473 + 12);
const QPoint kExit(1092 + 7, 12 + 7);

} // namespace

class TestMainWindowX11 : public QObject {
    Q_OBJECT

private:
    vexmo::test::DesktopSession desk_;
    QProcess vexmo_;
    QString window_;

    void ClickAt(const QPoint& design)
    {
        // The server delivers the move before the click, so the window has the pointer over the
        // control when the press comes.
        desk_.Xdotool({"mousemove", "--window", window_, QString::number(design.x()), QString::number(design.y())});
        desk_.Xdotool({"click", "1"});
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

    void pointerAndKeysReachTheMouse()
    {
        vexmo_.setProcessEnvironment(desk_.Env());
        vexmo_.setProcessChannelMode(QProcess::ForwardedChannels);
        vexmo_.start(VEXMO_BIN, {});
        QVERIFY(vexmo_.waitForStarted(kWaitMs));

        // The mouse allows the window (show bit 1), so it comes up; find it by its process.
        QVERIFY(desk_.WaitForSign("shown CVexmoDlg", 0));
        window_ = desk_.Xdotool({"search", "--onlyvisible", "--pid", QString::number(vexmo_.processId())})
                      .split('\n')
                      .value(0);
        QVERIFY(!window_.isEmpty());
        const QString geometry = desk_.Xdotool({"getwindowgeometry", "--shell", window_});
        QVERIFY2(geometry.contains("WIDTH=1127") && geometry.contains("HEIGHT=740"), qPrintable(geometry));
        QFile before(desk_.ProfilePath(0));
        QVERIFY(before.copy(desk_.Path() + "/before.psf"));
        desk_.Ctl({"clear-log"});

        // Enter and Escape on the window neither close it nor press anything: they reach it
        // before the click that follows, whose report is then the only one.
        desk_.Xdotool({"windowactivate", "--sync", window_});
        desk_.Xdotool({"key", "--window", window_, "Escape", "Return"});

        // 1000 Hz, then motion wake-up off: each reaches the mouse 20 ms later, followed by the
        // progress window, which keeps the pointer from the main window until it has closed.
        auto mark = desk_.SignMark();
        ClickAt(kRate1000);
        QTRY_COMPARE_WITH_TIMEOUT(desk_.CommandLog().size(), 1, kWaitMs);
        QCOMPARE(vexmo_.state(), QProcess::Running);
        QVERIFY(desk_.WaitForSign("hidden CProgressBarDlg", mark));
        mark = desk_.SignMark();
        ClickAt(kWakeup);
        QTRY_COMPARE_WITH_TIMEOUT(desk_.CommandLog().size(), 2, kWaitMs);
        QVERIFY(desk_.WaitForSign("hidden CProgressBarDlg", mark));
        // Opening a section sends nothing (the whole log is compared once the program has ended).
        ClickAt(kDebounceHeader);

        // The close button ends the program at once, saving the profile it has not saved yet.
        ClickAt(kExit);
        QVERIFY(vexmo_.waitForFinished(kWaitMs));
        QCOMPARE(vexmo_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vexmo_.exitCode(), 0);

        // What the mouse got is exactly what the device commands compute for the saved profile
        // against the one it held before.
        const QStringList log = desk_.CommandLog();
        const int firstSequence = log.front().mid(8, 2).toInt(nullptr, 16);
        int code = -1;
        const QString expected = RunProgram(VEXMOCTL_BIN,
                                     {"reports", desk_.ProfilePath(0), "--since", desk_.Path() + "/before.psf", "--seq",
                                      QString::number(firstSequence)},
                                     desk_.Env(), &code);
        QCOMPARE(code, 0);
        QCOMPARE(log, expected.split('\n', Qt::SkipEmptyParts));
        QCOMPARE(log.at(0).mid(4, 2), QString("07")); // report rate
        QCOMPARE(log.at(1).mid(4, 2), QString("0C")); // motion wake-up
    }

    void anUnfinishedExitIsMadeUpPacedAtTheNextStart()
    {
        // The last run ended before the mouse had taken everything: this start takes nothing as
        // held and sends the whole profile once, 60 ms apart, from the writer.
        const QString mark = desk_.DataFolder() + "unsent-at-exit";
        QFile marker(mark);
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        desk_.Ctl({"clear-log"});
        QProcess vexmo;
        vexmo.setProcessEnvironment(desk_.Env());
        vexmo.setProcessChannelMode(QProcess::ForwardedChannels);
        vexmo.start(VEXMO_BIN, {});
        QVERIFY(vexmo.waitForStarted(kWaitMs));
        QVERIFY(desk_.WaitForSign("shown CVexmoDlg", 0));
        // The mark goes once everything has gone and the mouse took it.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(mark), kWaitMs);

        const auto commands = desk_.Commands();
        QVERIFY(!commands.isEmpty());
        const int firstSequence = commands.front().second.mid(8, 2).toInt(nullptr, 16);
        int code = -1;
        const QString expected = RunProgram(VEXMOCTL_BIN,
                                            {"reports", desk_.ProfilePath(0), "--seq", QString::number(firstSequence)},
                                            desk_.Env(), &code);
        QCOMPARE(code, 0);
        QCOMPARE(desk_.CommandLog(), expected.split('\n', Qt::SkipEmptyParts));
        // Each gap is measured where the simulator takes the report, so one report held up on
        // its way can make the next gap look short; the whole run cannot.
        for (int i = 1; i < commands.size(); ++i)
            QVERIFY2(commands[i].first - commands[i - 1].first >= 40,
                     qPrintable(QString("report %1 came %2 ms after the one before")
                                    .arg(i)
                                    .arg(commands[i].first - commands[i - 1].first)));
        QVERIFY(commands.last().first - commands.first().first >= 60 * (commands.size() - 1) - 2);

        vexmo.terminate();
        QVERIFY(vexmo.waitForFinished(kWaitMs));
        QVERIFY(!QFile::exists(mark));
    }
};

QTEST_GUILESS_MAIN(TestMainWindowX11)
#include "test_main_window_x11.moc"
