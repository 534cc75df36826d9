// SPDX-License-Identifier: GPL-2.0-or-later
// vexmo on a real X server (Xvfb) with the simulated mouse: the mouse's own DPI and rate buttons
// bring up the on-screen display, which closes by itself; unplugging the mouse ends the program
// after it has saved what the mouse changed; a copy started while another still holds the
// instance lock without listening (it is ending) waits for it and then runs; without a tray,
// nothing hides the window for good.

#include "desktop_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using vexmo::test::RunProgram;
constexpr int kWaitMs = vexmo::test::kDesktopWaitMs;
// The minimise button of the window centred on 1920 x 1080.
const QPoint kMinimise(396 + 1072 + 7, 170 + 12 + 7);

} // namespace

class TestStatusX11 : public QObject {
    Q_OBJECT

private:
    vexmo::test::DesktopSession desk_;

    // The program's windows on screen: "WxH+X+Y" of each.
    QStringList Windows(qint64 pid)
    {
        QStringList out;
        const QString ids = desk_.Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)});
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
            const QString shell = desk_.Xdotool({"getwindowgeometry", "--shell", id});
            QRegularExpressionMatch m =
                QRegularExpression("X=(-?\\d+)\\s+Y=(-?\\d+)\\s+WIDTH=(\\d+)\\s+HEIGHT=(\\d+)").match(shell);
            if (m.hasMatch())
                out << QStringLiteral("%1x%2+%3+%4").arg(m.captured(3), m.captured(4), m.captured(1), m.captured(2));
        }
        return out;
    }

    QString Profile(int slot) const
    {
        QFile file(desk_.ProfilePath(slot));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll().mid(2);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }

    void Click(const QPoint& at, int button = 1, int repeat = 1)
    {
        desk_.Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat",
                       QString::number(repeat), "--delay", "80", QString::number(button)});
    }

    void StartVexmo(QProcess& vexmo)
    {
        vexmo.setProcessEnvironment(desk_.Env());
        vexmo.setProcessChannelMode(QProcess::ForwardedChannels);
        vexmo.start(VEXMO_BIN, {});
        QVERIFY(vexmo.waitForStarted(kWaitMs));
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
        desk_.Stop();
    }

    void mouseButtonsShowTheDisplayAndUnplugSavesAndEnds()
    {
        QProcess vexmo;
        StartVexmo(vexmo);
        const QString main = QStringLiteral("1127x740+396+170");
        QVERIFY(desk_.WaitForSign("shown CVexmoDlg", 0));
        QVERIFY(Windows(vexmo.processId()).contains(main));
        QVERIFY(Profile(0).contains("\tCurrentDPILevelValue=01\n"));

        // No tray on this display: the minimise button must not hide the window where nothing
        // could bring it back (without a window manager, minimising leaves it on screen).
        auto mark = desk_.SignMark();
        Click(kMinimise);
        QVERIFY(desk_.WaitForSign("minimised", mark));
        QVERIFY(!desk_.Signs().Lines().mid(mark).contains("hidden CVexmoDlg"));
        QVERIFY(Windows(vexmo.processId()).contains(main));

        // The DPI button: the display appears in the bottom-right corner and goes by itself.
        const QString osd = QStringLiteral("180x140+1740+940");
        mark = desk_.SignMark();
        QCOMPARE(desk_.Ctl({"dpi-button", "4", "8"}), QString());
        QVERIFY(desk_.WaitForSign("shown COSDDialog", mark));
        QElapsedTimer shown;
        shown.start();
        QVERIFY(Windows(vexmo.processId()).contains(osd));
        QVERIFY(desk_.WaitForSign("hidden COSDDialog", mark));
        // 1.8 s after the change, give or take the time the sign takes to be seen here.
        QVERIFY2(shown.elapsed() > 1000 && shown.elapsed() < 4000, qPrintable(QString::number(shown.elapsed())));
        QVERIFY(Windows(vexmo.processId()).contains(main));

        // Nothing went back to the mouse: it changed the setting itself.
        const QString log = desk_.Ctl({"log"});
        for (const QString& line : log.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.split(' ').value(1).startsWith("0c0120"), qPrintable(line));

        // The mouse goes away and comes back within the same second. Either the program saw it
        // gone and ends, or (on a busy machine) it looked only once the mouse was back and goes on
        // whole; never half-way. Gone for good, it saves the mouse's change, which no apply had
        // saved, and ends.
        mark = desk_.SignMark();
        desk_.Ctl({"unplug", "cable"});
        desk_.Ctl({"plug", "cable"});
        const auto wentOn = [&] {
            return desk_.Signs().Lines().mid(mark).filter(QRegularExpression("^removal: ")).size() > 0;
        };
        QVERIFY(QTest::qWaitFor([&] { return vexmo.state() == QProcess::NotRunning || wentOn(); }, kWaitMs));
        if (vexmo.state() != QProcess::NotRunning) {
            QVERIFY(Windows(vexmo.processId()).contains(main));
            desk_.Ctl({"unplug", "cable"});
            QVERIFY(vexmo.waitForFinished(kWaitMs));
        }
        QCOMPARE(vexmo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vexmo.exitCode(), 0);
        const QString saved = Profile(0);
        QVERIFY2(saved.contains("\tCurrentDPILevelValue=03\n"), qPrintable(saved.left(400)));
        QVERIFY(saved.contains("\n\tPollingRateValue=000000\n"));
        QVERIFY(saved.contains("\nPollingRateName=125Hz\n"));
    }

    void aCopyStartedWhileAnotherEndsTakesOver()
    {
        // The lock is held by a copy that no longer listens: the new copy waits for it.
        QLockFile ending(desk_.Path() + "/run/20210610 Mouse 33XX.lock");
        QVERIFY(ending.tryLock(0));
        auto mark = desk_.SignMark();
        QProcess vexmo;
        StartVexmo(vexmo);
        QVERIFY(desk_.WaitForSign("waiting for the copy that ends", mark));
        QCOMPARE(vexmo.state(), QProcess::Running);
        QVERIFY(Windows(vexmo.processId()).isEmpty());
        ending.unlock();
        QVERIFY(desk_.WaitForSign("shown CVexmoDlg", mark));
        QVERIFY(Windows(vexmo.processId()).contains("1127x740+396+170"));

        // A copy that finds this one listening asks it to come forward and ends at once.
        QProcess second;
        StartVexmo(second);
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(vexmo.state(), QProcess::Running);

        vexmo.terminate();
        QVERIFY(vexmo.waitForFinished(kWaitMs));

        // One that is still starting (holding the lock for longer than the wait) is left alone.
        QVERIFY(ending.tryLock(0));
        QProcess late;
        StartVexmo(late);
        QVERIFY(late.waitForFinished(kWaitMs));
        QCOMPARE(late.exitCode(), 0);
        ending.unlock();
    }

    void withoutATrayTheStartHidesNothing()
    {
        // "NeedPassword" is 1 (the default) and the mouse, through its receiver only, has not
        // allowed the window: the start minimises it, and with no tray on this display the
        // window must not be hidden, which would leave nothing to bring it back. The notice about
        // the silent mouse comes 2 s after the start, when the 100 ms timer that hides the
        // window has run many times.
        QCOMPARE(desk_.Ctl({"show", "0"}), QString());
        QCOMPARE(desk_.Ctl({"unplug", "cable"}), QString());
        QCOMPARE(desk_.Ctl({"plug", "receiver"}), QString());
        auto mark = desk_.SignMark();
        QProcess vexmo;
        StartVexmo(vexmo);
        QVERIFY(desk_.WaitForSign("shown CAttentionDlg", mark));
        QVERIFY(!desk_.Signs().Lines().mid(mark).contains("hidden CVexmoDlg"));
        QVERIFY(Windows(vexmo.processId()).contains("1127x740+396+170"));

        // A second start is answered, and the window is still there after it.
        QProcess second;
        StartVexmo(second);
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!desk_.Signs().Lines().mid(mark).contains("hidden CVexmoDlg"));
        QVERIFY(Windows(vexmo.processId()).contains("1127x740+396+170"));

        vexmo.terminate();
        QVERIFY(vexmo.waitForFinished(kWaitMs));
        QCOMPARE(desk_.Ctl({"unplug", "receiver"}), QString());
        QCOMPARE(desk_.Ctl({"plug", "cable"}), QString());
        QCOMPARE(desk_.Ctl({"show", "1"}), QString());
    }

    void minimiseHidesToAnXEmbedTray()
    {
        if (QStandardPaths::findExecutable("trayer").isEmpty())
            QSKIP("trayer is missing (scripts/install-deps installs it)");
        QProcess tray;
        tray.setProcessEnvironment(desk_.Env());
        tray.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "200",
                              "--height", "32", "--transparent", "false"});
        QVERIFY(tray.waitForStarted(kWaitMs));
        auto mark = desk_.SignMark();
        QProcess vexmo;
        StartVexmo(vexmo);
        const QString main = QStringLiteral("1127x740+396+170");
        QVERIFY(desk_.WaitForSign("shown CVexmoDlg", mark));
        QVERIFY(Windows(vexmo.processId()).contains(main));
        // The icon docks in the tray (whenever the tray comes up): a small window of the program,
        // painted once embedded in the panel's strip.
        QVERIFY(desk_.WaitForSign("shown QSystemTrayIconSys", mark));
        QString icon;
        for (const QString& w : Windows(vexmo.processId())) {
            const QStringList parts = w.split(QRegularExpression("[x+]"));
            if (parts.size() == 4 && parts[3].toInt() >= 1040 && parts[0].toInt() < 64)
                icon = w;
        }
        QVERIFY2(!icon.isEmpty(), qPrintable(Windows(vexmo.processId()).join(' ')));
        const QStringList parts = icon.split(QRegularExpression("[x+]"));
        const QPoint iconCentre(parts[2].toInt() + parts[0].toInt() / 2, parts[3].toInt() + parts[1].toInt() / 2);

        mark = desk_.SignMark();
        Click(kMinimise);
        QVERIFY(desk_.WaitForSign("hidden CVexmoDlg", mark));
        QVERIFY(!Windows(vexmo.processId()).contains(main));
        // A double click brings it back.
        mark = desk_.SignMark();
        Click(iconCentre, 1, 2);
        QVERIFY(desk_.WaitForSign("shown CVexmoDlg", mark));
        QVERIFY(Windows(vexmo.processId()).contains(main));

        // The menu's second item ends the program.
        mark = desk_.SignMark();
        Click(iconCentre, 3);
        QVERIFY(desk_.WaitForSign("shown QMenu", mark));
        desk_.Xdotool({"key", "Up", "Return"});
        QVERIFY(vexmo.waitForFinished(kWaitMs));
        QCOMPARE(vexmo.exitCode(), 0);
        tray.terminate();
        tray.waitForFinished(kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestStatusX11)
#include "test_status_x11.moc"
