// SPDX-License-Identifier: GPL-2.0-or-later
// vexmo on a real X server (Xvfb) with the simulated mouse, one change per settings page made
// with a real pointer and real key presses (xdotool): a function from a combo's list and one of
// its sub-lists, a key combination captured from the keyboard, a DPI level switched off, a
// report rate. What the mouse got must be exactly what the device commands compute for the
// profile the program saved, against the one it held before.

#include "desktop_session.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using vexmo::test::RunProgram;
constexpr int kWaitMs = vexmo::test::kDesktopWaitMs;

// Design positions (scale 1), as the window lays them out at start (DPI levels and report rate
// open).
const QPoint kCombo3(163, 150);            // button 3's combo, 2015 (82, 140, 162, 21)
const QPoint kCombo3Multimedia(323, 372);  // its list: top 161 - 20, row 11
const QPoint kMultimediaMute(485, 495);    // the sub-list: 244 + 161, 161 + 213, row 6
const QPoint kCombo4(163, 179);            // button 4's combo, 2016
const QPoint kCombo4KeyCombination(323, 379); // its list: top 170, row 10
const QPoint kShortcutCtrl(349 + 87, 300 + 77); // the dialog, centred: (349, 300); box 2006
const QPoint kShortcutOk(349 + 294, 300 + 120);
const QPoint kDpiLevel4Box(881 + 36 * 4 + 5, 226 + 5);
const QPoint kRate250(905 + 36, 380 + 36);
const QPoint kExit(1092 + 7, 12 + 7);

} // namespace

class TestSettingsPagesX11 : public QObject {
    Q_OBJECT

private:
    vexmo::test::DesktopSession desk_;
    QProcess vexmo_;
    QString window_;

    void MoveTo(const QPoint& design)
    {
        desk_.Xdotool({"mousemove", "--window", window_, QString::number(design.x()), QString::number(design.y())});
    }

    // The server delivers the move before the click.
    void ClickAt(const QPoint& design)
    {
        MoveTo(design);
        desk_.Xdotool({"click", "1"});
    }

    // Clicks, then waits for `sign` (a window come or gone) given after the click.
    bool ClickAndWaitFor(const QPoint& design, const QString& sign)
    {
        const auto mark = desk_.SignMark();
        ClickAt(design);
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

    void everyPageReachesTheMouse()
    {
        vexmo_.setProcessEnvironment(desk_.Env());
        vexmo_.setProcessChannelMode(QProcess::ForwardedChannels);
        vexmo_.start(VEXMO_BIN, {});
        QVERIFY(vexmo_.waitForStarted(kWaitMs));
        QVERIFY(desk_.WaitForSign("shown CVexmoDlg", 0));
        window_ = desk_.Xdotool({"search", "--onlyvisible", "--pid", QString::number(vexmo_.processId())})
                      .split('\n')
                      .value(0);
        QVERIFY(!window_.isEmpty());
        QVERIFY(QFile(desk_.ProfilePath(0)).copy(desk_.Path() + "/before.psf"));
        desk_.Ctl({"clear-log"});

        // Button 3: a function of the multimedia sub-list (mute), through the function list. The
        // sub-list opens once the pointer has rested on its row; each write is followed by the
        // progress window, which keeps the pointer from the main window until it has gone.
        QVERIFY(ClickAndWaitFor(kCombo3, "shown CFunctionListPopup"));
        auto mark = desk_.SignMark();
        MoveTo(kCombo3Multimedia);
        QVERIFY(desk_.WaitForSign("shown CMultimediaPopup", mark));
        QVERIFY(ClickAndWaitFor(kMultimediaMute, "hidden CProgressBarDlg"));
        QCOMPARE(desk_.CommandLog().size(), 1);
        QVERIFY2(desk_.CommandLog().at(0).contains("80E200"), qPrintable(desk_.CommandLog().at(0)));

        // Button 4: a key combination, F5 pressed on the keyboard and Ctrl ticked.
        QVERIFY(ClickAndWaitFor(kCombo4, "shown CFunctionListPopup"));
        QVERIFY(ClickAndWaitFor(kCombo4KeyCombination, "shown CShortcutDlg"));
        desk_.Xdotool({"key", "F5"});
        ClickAt(kShortcutCtrl);
        QVERIFY(ClickAndWaitFor(kShortcutOk, "hidden CProgressBarDlg"));
        QCOMPARE(desk_.CommandLog().size(), 2);
        QVERIFY2(desk_.CommandLog().at(1).contains("70013E"), qPrintable(desk_.CommandLog().at(1)));

        // DPI level 4 off.
        QVERIFY(ClickAndWaitFor(kDpiLevel4Box, "hidden CProgressBarDlg"));
        QCOMPARE(desk_.CommandLog().size(), 3);

        // 250 Hz.
        QVERIFY(ClickAndWaitFor(kRate250, "hidden CProgressBarDlg"));
        QCOMPARE(desk_.CommandLog().size(), 4);

        ClickAt(kExit);
        QVERIFY(vexmo_.waitForFinished(kWaitMs));
        QCOMPARE(vexmo_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vexmo_.exitCode(), 0);

        const QStringList log = desk_.CommandLog();
        const int firstSequence = log.front().mid(8, 2).toInt(nullptr, 16);
        int code = -1;
        const QString expected = RunProgram(VEXMOCTL_BIN,
                                     {"reports", desk_.ProfilePath(0), "--since", desk_.Path() + "/before.psf", "--seq",
                                      QString::number(firstSequence)},
                                     desk_.Env(), &code);
        QCOMPARE(code, 0);
        // Page by page, the program sent what one apply of the whole change sends, in its order:
        // the buttons, then the DPI block, then the rate.
        QCOMPARE(log, expected.split('\n', Qt::SkipEmptyParts));
        QCOMPARE(log.at(0).mid(4, 2), QString("04")); // button
        QCOMPARE(log.at(1).mid(4, 2), QString("04")); // button
        QCOMPARE(log.at(3).mid(4, 2), QString("07")); // report rate
    }
};

QTEST_GUILESS_MAIN(TestSettingsPagesX11)
#include "test_settings_pages_x11.moc"
