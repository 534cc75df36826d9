// vexmo on a real X server (Xvfb) with the simulated mouse, one change per settings page made
// with a real pointer and real key presses (xdotool): a function from a combo's list and one of
// its sub-lists, a key combination captured from the keyboard, a DPI level switched off, a
// report rate. What the mouse got must be exactly what the device commands compute for the
// profile the program saved, against the one it held before.

#include "xvfb_server.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kWaitMs = 15000;
// The progress window after each write keeps the pointer from the main window until it closes.
constexpr int kProgressMs = 1300;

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

QString Run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(kWaitMs)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestSettingsPagesX11 : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString socket_;
    QString display_;
    vexmo::test::XvfbServer xvfb_;
    QProcess sim_;
    QProcess vexmo_;
    QString window_;

    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", dir_.path() + "/run");
        env.insert("VEXMO_MOUSE_SIM", socket_);
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    QString Ctl(const QStringList& command)
    {
        return Run(VEXMO_SIM_BIN, QStringList{"ctl", "--socket", socket_} + command, Env());
    }

    QString Xdotool(const QStringList& args) { return Run("xdotool", args, Env()); }

    // The feature reports the simulated mouse got, identity queries left out.
    QStringList CommandLog()
    {
        QStringList out;
        for (const QString& line : Ctl({"log"}).split('\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(' ');
            if (fields.size() >= 2 && !fields[1].startsWith("0c0120", Qt::CaseInsensitive))
                out << fields[1].toUpper();
        }
        return out;
    }

    void MoveTo(const QPoint& design)
    {
        Xdotool({"mousemove", "--window", window_, QString::number(design.x()), QString::number(design.y())});
        // The lists answer hovering after 50 ms.
        QTest::qWait(150);
    }

    void ClickAt(const QPoint& design)
    {
        MoveTo(design);
        Xdotool({"click", "1"});
    }

    QString ProfilePath(int slot) const
    {
        return dir_.path() + QStringLiteral("/config/QuorvaneData20230718A/config/default%1.psf").arg(slot);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("Xvfb or xdotool is missing (scripts/install-deps installs both)");
        QDir().mkpath(dir_.path() + "/run");
        QFile::setPermissions(dir_.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket_ = dir_.path() + "/sim.sock";

        display_ = xvfb_.Start("1920x1080x24");
        QVERIFY(!display_.isEmpty());

        sim_.start(VEXMO_SIM_BIN, {"serve", "--socket", socket_, "--cable"});
        QVERIFY(sim_.waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket_), kWaitMs);
    }

    void cleanupTestCase()
    {
        if (vexmo_.state() != QProcess::NotRunning) {
            vexmo_.kill();
            vexmo_.waitForFinished(kWaitMs);
        }
        if (sim_.state() != QProcess::NotRunning) {
            Ctl({"quit"});
            if (!sim_.waitForFinished(kWaitMs))
                sim_.kill();
        }
        xvfb_.Stop();
    }

    void everyPageReachesTheMouse()
    {
        vexmo_.setProcessEnvironment(Env());
        vexmo_.setProcessChannelMode(QProcess::ForwardedChannels);
        vexmo_.start(VEXMO_BIN, {});
        QVERIFY(vexmo_.waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window_ = Xdotool({"search", "--onlyvisible", "--pid", QString::number(vexmo_.processId())})
                            .split('\n')
                            .value(0))
                 .isEmpty(),
            kWaitMs);
        QTest::qWait(500);
        QVERIFY(QFile(ProfilePath(0)).copy(dir_.path() + "/before.psf"));
        Ctl({"clear-log"});

        // Button 3: a function of the multimedia sub-list (mute), through the function list.
        ClickAt(kCombo3);
        MoveTo(kCombo3Multimedia);
        ClickAt(kMultimediaMute);
        QTRY_COMPARE_WITH_TIMEOUT(CommandLog().size(), 1, kWaitMs);
        QVERIFY2(CommandLog().at(0).contains("80E200"), qPrintable(CommandLog().at(0)));
        QTest::qWait(kProgressMs);

        // Button 4: a key combination, F5 pressed on the keyboard and Ctrl ticked.
        ClickAt(kCombo4);
        ClickAt(kCombo4KeyCombination);
        QTest::qWait(400);
        Xdotool({"key", "F5"});
        ClickAt(kShortcutCtrl);
        ClickAt(kShortcutOk);
        QTRY_COMPARE_WITH_TIMEOUT(CommandLog().size(), 2, kWaitMs);
        QVERIFY2(CommandLog().at(1).contains("70013E"), qPrintable(CommandLog().at(1)));
        QTest::qWait(kProgressMs);

        // DPI level 4 off.
        ClickAt(kDpiLevel4Box);
        QTRY_COMPARE_WITH_TIMEOUT(CommandLog().size(), 3, kWaitMs);
        QTest::qWait(kProgressMs);

        // 250 Hz.
        ClickAt(kRate250);
        QTRY_COMPARE_WITH_TIMEOUT(CommandLog().size(), 4, kWaitMs);
        QTest::qWait(kProgressMs);

        ClickAt(kExit);
        QVERIFY(vexmo_.waitForFinished(kWaitMs));
        QCOMPARE(vexmo_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vexmo_.exitCode(), 0);

        const QStringList log = CommandLog();
        const int firstSequence = log.front().mid(8, 2).toInt(nullptr, 16);
        int code = -1;
        const QString expected = Run(VEXMOCTL_BIN,
                                     {"reports", ProfilePath(0), "--since", dir_.path() + "/before.psf", "--seq",
                                      QString::number(firstSequence)},
                                     Env(), &code);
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
