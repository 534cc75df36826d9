// SPDX-License-Identifier: GPL-2.0-or-later
// vexmo and vexmo-mouse-sim as separate processes, the way a user runs them.

#include "program_signs.h"
#include "sim_mouse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Shared timeout for every wait below, so no test blocks longer than this on a single step.
constexpr int kWaitMs = vexmo::test::kDesktopWaitMs;

} // namespace

// Qt Test runs init() before and cleanup() after each private slot, so every test gets its own
// temporary directory, signs file and simulator, and no program outlives its test.
class TestStartup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString socket_;
    // Stays null until StartSim; the version test never starts a simulator.
    std::unique_ptr<vexmo::test::SimulatedMouse> sim_;
    vexmo::test::ProgramSigns signs_;
    // Each QProcess lives on the heap behind a unique_ptr, so the raw pointers StartVexmo hands
    // out stay valid when the vector grows, and cleanup can still reach every program started.
    std::vector<std::unique_ptr<QProcess>> programs_;

    // Points config, runtime directory, simulator socket and signs file into the test's temporary
    // directory, and uses the offscreen platform so no display is needed.
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir_->path() + "/config");
        env.insert("XDG_RUNTIME_DIR", dir_->path() + "/run");
        env.insert("VEXMO_MOUSE_SIM", socket_);
        env.insert("VEXMO_TEST_SIGNS", signs_.Path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // A control command's output, or why it failed.
    QString Ctl(const QStringList& command)
    {
        // A successful command with no output yields an empty string, so comparing against
        // QString() checks both the exit code and the silence; a failure shows up as the non-empty
        // message in the comparison.
        int code = -1;
        const QString out = sim_->Ctl(command, &code);
        return code == 0 ? out : QStringLiteral("ctl failed with %1").arg(code);
    }

    int Queries() { return sim_->IdentityQueries(); }

    // Only stderr is forwarded by default; a caller that must read stderr itself passes
    // SeparateChannels.
    QProcess* StartVexmo(QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        programs_.push_back(std::make_unique<QProcess>());
        QProcess* p = programs_.back().get();
        p->setProcessEnvironment(Env());
        p->setProcessChannelMode(channels);
        p->start(VEXMO_BIN, {});
        return p;
    }

    void StartSim(const QStringList& options)
    {
        sim_ = std::make_unique<vexmo::test::SimulatedMouse>();
        QVERIFY(sim_->Start(socket_, options));
    }

private slots:
    // One version, from the build: what both programs answer, the man pages and the metainfo.
    void theVersionIsTheSameEverywhere()
    {
        const QString version = QStringLiteral(VEXMO_VERSION);
        for (const char* program : {VEXMO_BIN, VEXMOCTL_BIN}) {
            QProcess run;
            run.start(QString::fromLocal8Bit(program), {QStringLiteral("--version")});
            QVERIFY(run.waitForFinished(kWaitMs));
            QCOMPARE(run.exitCode(), 0);
            // The first line of output must be the binary's file name, a space, then the build
            // version, e.g. "vexmoctl " followed by VEXMO_VERSION.
            QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()).trimmed(),
                     QFileInfo(QString::fromLocal8Bit(program)).fileName() + QLatin1Char(' ') + version);
        }
        const QString build = QStringLiteral(VEXMO_BUILD_DIR);
        for (const char* page : {"vexmo.1", "vexmoctl.1", "vexmo-mouse-sim.1"}) {
            QFile file(build + "/man/" + page);
            QVERIFY2(file.open(QIODevice::ReadOnly), page);
            // The first line of each generated man page must carry the quoted "vexmo <version>"
            // string.
            QVERIFY2(QString::fromUtf8(file.readLine()).contains("\"vexmo " + version + "\""), page);
        }
        QFile metainfo(build + "/packaging/org.vexmo.vexmo.metainfo.xml");
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(metainfo.readAll()).contains("<release version=\"" + version + "\""));
    }

    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(dir_->path() + "/run");
        // Owner-only access, as the XDG base directory rules require of a runtime directory.
        QFile::setPermissions(dir_->path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket_ = dir_->path() + "/sim.sock";
        // A new signs file per test, so marks and waits never see an earlier test's lines.
        signs_ = vexmo::test::ProgramSigns(dir_->path() + "/signs");
    }

    void cleanup()
    {
        // Programs still running are killed and reaped before the simulator goes, so nothing holds
        // the next test's resources.
        for (auto& p : programs_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(kWaitMs);
            }
        }
        programs_.clear();
        sim_.reset();
    }

    void identityQueryAndSecondInstance()
    {
        // The mouse has not allowed the window, so a second start makes the first ask it again.
        StartSim({"--cable", "--show", "0"});
        QProcess* first = StartVexmo();
        // One identity query shows the first instance reached the mouse; by then it has written
        // its config under XDG_CONFIG_HOME.
        QTRY_COMPARE_WITH_TIMEOUT(Queries(), 1, kWaitMs);
        QVERIFY(QFileInfo(dir_->path() + "/config/QuorvaneData20230718A/config/config.ini").isFile());

        QProcess* second = StartVexmo(QProcess::SeparateChannels);
        QVERIFY(second->waitForFinished(kWaitMs));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // A start that seems to do nothing says what it did.
        QVERIFY(second->readAllStandardError().contains("already running; its window was asked to come forward"));
        // The count rises from 1 to 2 only because the second start made the first instance query
        // the mouse again.
        QTRY_COMPARE_WITH_TIMEOUT(Queries(), 2, kWaitMs);
        QCOMPARE(first->state(), QProcess::Running);

        // A termination request closes the program cleanly.
        ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
        QVERIFY(first->waitForFinished(kWaitMs));
        QCOMPARE(first->exitCode(), 0);
    }

    void unplugEndsTheProgram()
    {
        StartSim({"--cable", "--receiver"});
        QProcess* vexmo = StartVexmo();
        QTRY_COMPARE_WITH_TIMEOUT(Queries(), 1, kWaitMs);
        // Taken before the unplug so WaitFor matches only signs written after it.
        const auto mark = signs_.Mark();
        QCOMPARE(Ctl({"unplug", "cable"}), QString());
        QVERIFY(signs_.WaitFor("removal: the mouse is still there", mark));
        // Only the cable is gone; the receiver still reaches the mouse, so the program keeps
        // running until it is unplugged too.
        QCOMPARE(vexmo->state(), QProcess::Running); // the receiver is still there
        Ctl({"unplug", "receiver"});
        QVERIFY(vexmo->waitForFinished(kWaitMs));
        QCOMPARE(vexmo->exitCode(), 0);
    }

    void simulatorVanishingMidRun()
    {
        StartSim({"--cable"});
        QProcess* vexmo = StartVexmo();
        QTRY_COMPARE_WITH_TIMEOUT(Queries(), 1, kWaitMs);
        // Killing the simulator removes the socket the program talks through, which must end it
        // normally.
        sim_->Kill();
        sim_.reset();
        // The mouse is gone with it: the program ends, without crashing or hanging.
        QVERIFY(vexmo->waitForFinished(kWaitMs));
        QCOMPARE(vexmo->exitStatus(), QProcess::NormalExit);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
