// vexmo on a real X server (Xvfb) with the simulated mouse, driven by a real pointer and real key
// presses (xdotool): the reports the simulated mouse receives must be exactly those the device
// commands compute for the profile the program saved, and the window's own buttons must work.

#include "xvfb_server.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kWaitMs = 15000;

// Design positions (scale 1) of the controls this test uses, as the window lays them out at
// start: DPI levels and report rate open.
const QPoint kRate1000(977 + 36, 308 + 36);
const QPoint kWakeup(50 + 7, 678 + 7);
const QPoint kDebounceHeader(846 + 100, 473 + 12);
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

class TestMainWindowX11 : public QObject {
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

    void ClickAt(const QPoint& design)
    {
        Xdotool({"mousemove", "--window", window_, QString::number(design.x()), QString::number(design.y())});
        QTest::qWait(100);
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

    void pointerAndKeysReachTheMouse()
    {
        vexmo_.setProcessEnvironment(Env());
        vexmo_.setProcessChannelMode(QProcess::ForwardedChannels);
        vexmo_.start(VEXMO_BIN, {});
        QVERIFY(vexmo_.waitForStarted(kWaitMs));

        // The mouse allows the window (show bit 1), so it comes up; find it by its process.
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window_ = Xdotool({"search", "--onlyvisible", "--pid", QString::number(vexmo_.processId())})
                            .split('\n')
                            .value(0))
                 .isEmpty(),
            kWaitMs);
        const QString geometry = Xdotool({"getwindowgeometry", "--shell", window_});
        QVERIFY2(geometry.contains("WIDTH=1127") && geometry.contains("HEIGHT=740"), qPrintable(geometry));
        QTest::qWait(500);
        QFile before(ProfilePath(0));
        QVERIFY(before.copy(dir_.path() + "/before.psf"));
        Ctl({"clear-log"});

        // Enter and Escape on the window neither close it nor press anything.
        Xdotool({"windowactivate", "--sync", window_});
        Xdotool({"key", "--window", window_, "Escape", "Return"});
        QTest::qWait(300);
        QCOMPARE(vexmo_.state(), QProcess::Running);
        QVERIFY(CommandLog().isEmpty());

        // 1000 Hz, then motion wake-up off: each reaches the mouse 20 ms later, followed by the
        // progress window, which keeps the pointer from the main window until it has closed.
        ClickAt(kRate1000);
        QTRY_COMPARE_WITH_TIMEOUT(CommandLog().size(), 1, kWaitMs);
        QTest::qWait(1200);
        ClickAt(kWakeup);
        QTRY_COMPARE_WITH_TIMEOUT(CommandLog().size(), 2, kWaitMs);
        QTest::qWait(1200);
        // Opening a section sends nothing.
        ClickAt(kDebounceHeader);
        QTest::qWait(300);
        QCOMPARE(CommandLog().size(), 2);

        // The close button ends the program at once, saving the profile it has not saved yet.
        ClickAt(kExit);
        QVERIFY(vexmo_.waitForFinished(kWaitMs));
        QCOMPARE(vexmo_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vexmo_.exitCode(), 0);

        // What the mouse got is exactly what the device commands compute for the saved profile
        // against the one it held before.
        const QStringList log = CommandLog();
        const int firstSequence = log.front().mid(8, 2).toInt(nullptr, 16);
        int code = -1;
        const QString expected = Run(VEXMOCTL_BIN,
                                     {"reports", ProfilePath(0), "--since", dir_.path() + "/before.psf", "--seq",
                                      QString::number(firstSequence)},
                                     Env(), &code);
        QCOMPARE(code, 0);
        QCOMPARE(log, expected.split('\n', Qt::SkipEmptyParts));
        QCOMPARE(log.at(0).mid(4, 2), QString("07")); // report rate
        QCOMPARE(log.at(1).mid(4, 2), QString("0C")); // motion wake-up
    }
};

QTEST_GUILESS_MAIN(TestMainWindowX11)
#include "test_main_window_x11.moc"
