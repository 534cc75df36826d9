// SPDX-License-Identifier: GPL-2.0-or-later
// vexmoctl against vexmo-mouse-sim: what it sends, at what pace, and what the mouse then holds.

#include "sim_mouse.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = vexmo::test::kDesktopWaitMs;
const QString kProfile = QStringLiteral(VEXMO_TEST_DATA "/custom.psf");
// custom.psf with button 2 playing the macro "Greeting" (identity 1) of macros.mlf.
const QString kMacroProfile = QStringLiteral(VEXMO_TEST_DATA "/macro.psf");
const QString kLibrary = QStringLiteral(VEXMO_TEST_DATA "/macros.mlf");

struct Run {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

class TestVexmoctl : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString socket_;
    std::unique_ptr<vexmo::test::SimulatedMouse> sim_;

    // The user's own files live below the test's folder, never in the real home. `socket` names
    // another simulator's socket than the test's.
    void Start(QProcess& p, const QString& program, const QStringList& args, bool withSim = true,
               const QString& socket = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (withSim)
            env.insert("VEXMO_MOUSE_SIM", socket.isEmpty() ? socket_ : socket);
        else
            env.remove("VEXMO_MOUSE_SIM");
        env.insert("XDG_CONFIG_HOME", dir_->path() + "/home-config");
        p.setProcessEnvironment(env);
        p.start(program, args);
    }

    static Run Finish(QProcess& p)
    {
        Run r;
        if (!p.waitForFinished(kWaitMs)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    Run Exec(const QString& program, const QStringList& args, bool withSim = true, const QString& socket = {})
    {
        QProcess p;
        Start(p, program, args, withSim, socket);
        return Finish(p);
    }

    // A copy of a file in the test's folder, with the given permissions.
    QString CopyOf(const QString& file, const QString& as, QFile::Permissions permissions)
    {
        const QString copy = dir_->path() + "/" + as;
        QFile::remove(copy);
        if (!QFile::copy(file, copy) || !QFile::setPermissions(copy, permissions))
            return {};
        return copy;
    }

    // The user's macro library, where the program keeps it.
    QString UserLibrary()
    {
        return dir_->path() + "/home-config/QuorvaneData20230718A/config/MacroLibraryFile.mlf";
    }

    // The reports vexmoctl's `reports` gives for a profile.
    QStringList Expected(const QStringList& args)
    {
        const Run r = Exec(VEXMOCTL_BIN, QStringList{"reports"} + args, false);
        if (r.code != 0)
            return {"reports failed: " + r.err};
        return r.out.split('\n', Qt::SkipEmptyParts);
    }

    QStringList CommandReports() { return sim_->CommandLog(); }

    Run Ctl(const QStringList& command) { return Exec(VEXMO_SIM_BIN, QStringList{"ctl", "--socket", socket_} + command); }

    // The simulator's log: time stamp and report of every command, identity queries left out.
    QList<QPair<qint64, QString>> Commands() { return sim_->Commands(); }

    QString State(const QString& key) { return sim_->State(key); }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        socket_ = dir_->path() + "/sim.sock";
        sim_ = std::make_unique<vexmo::test::SimulatedMouse>();
        QVERIFY(sim_->Start(socket_, {"--cable", "--sensor", "0x12"}));
    }

    void cleanup()
    {
        sim_.reset();
    }

    void applyLeavesTheMouseHoldingTheProfile()
    {
        // The identity query takes sequence number 0, so the writes start at 1.
        const Run expected = Exec(VEXMOCTL_BIN, {"reports", kProfile, "--seq", "1"}, false);
        QCOMPARE(expected.code, 0);
        const QStringList reports = expected.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(reports.size(), 14); // six key slots, six settings blocks, power, wake-up

        const Run apply = Exec(VEXMOCTL_BIN, {"apply", kProfile});
        QCOMPARE(apply.code, 0);

        // Exactly the reports, in order, paced 60 ms apart. Each gap is measured where the
        // simulator takes the report, so one report held up on its way can make the next gap
        // look a little short; the whole run cannot.
        const auto commands = Commands();
        QCOMPARE(commands.size(), reports.size());
        for (int i = 0; i < commands.size(); ++i) {
            QCOMPARE(commands[i].second, reports[i]);
            if (i > 0)
                QVERIFY2(commands[i].first - commands[i - 1].first >= 40,
                         qPrintable(QString("report %1 came %2 ms after the one before")
                                        .arg(i).arg(commands[i].first - commands[i - 1].first)));
        }
        QVERIFY(commands.last().first - commands.first().first >= 60 * (commands.size() - 1) - 2);

        // What the mouse holds, read back from its own decoding.
        QCOMPARE(State("slot3"), QString("30 0A 05")); // the profile's key 4, on the wire's slot 3
        QCOMPARE(State("slot4"), QString("70 04 15"));
        QCOMPARE(State("dpi.mask"), QString("0F"));
        QCOMPARE(State("dpi.active"), QString("3"));
        QCOMPARE(State("colour2"), QString("12 34 56"));
        QCOMPARE(State("interval"), QString("1"));
        QCOMPARE(State("liftoff"), QString("1"));
        QCOMPARE(State("debounce"), QString("4"));
        QCOMPARE(State("power.down"), QString("3"));
        QCOMPARE(State("wakeup"), QString("0"));
    }

    void infoAndReset()
    {
        const Run info = Exec(VEXMOCTL_BIN, {"info"});
        QCOMPARE(info.code, 0);
        QVERIFY(info.out.contains("identity=found\n"));
        QVERIFY(info.out.contains("sensor=0x3212\n"));
        QVERIFY(info.out.contains("link=cable\n"));

        Exec(VEXMOCTL_BIN, {"apply", kProfile});
        QCOMPARE(Exec(VEXMOCTL_BIN, {"reset", "--yes"}).code, 0);
        QCOMPARE(State("factory-resets"), QString("1"));
        QCOMPARE(State("interval"), QString("unknown"));
    }

    void badArgumentsAndNoMouse()
    {
        struct Case {
            QStringList args;
            int code;
        } cases[] = {
            {{}, 2},
            {{"frobnicate"}, 2},
            {{"reports"}, 2},
            {{"reports", kProfile, "--seq", "256"}, 2},
            {{"reports", kProfile, "--sensor", "0x1234"}, 2},
            {{"reports", kProfile, "--bogus", "1"}, 2},
            {{"reports", dir_->path() + "/missing.psf"}, 1},
            {{"reports", kProfile, "--library", dir_->path() + "/missing.mlf"}, 1},
            {{"reports", kProfile, "--seq", "0x"}, 2},
            {{"reports", kProfile, "--seq", "+1"}, 2},
            {{"reports", kProfile, "--seq", "-0"}, 2},
            {{"reports", kProfile, "--sensor", "0x0x3212"}, 2},
            {{"apply", kProfile, "--sensor", "0x1234"}, 2},
            {{"apply", kProfile, "--library", dir_->path() + "/missing.mlf"}, 1},
            {{"info", "extra"}, 2},
            // Standard input is a pipe here: no terminal can ask before the reset.
            {{"reset"}, 2},
            {{"reset", "--yes", "--yes"}, 2},
            {{"reset", "now"}, 2},
        };
        for (const auto& c : cases) {
            const Run r = Exec(VEXMOCTL_BIN, c.args);
            QVERIFY2(r.code == c.code, qPrintable(c.args.join(' ') + " gave " + QString::number(r.code)));
            QVERIFY2(!r.err.isEmpty(), qPrintable(c.args.join(' ')));
        }
        // A file that is not a profile.
        QFile junk(dir_->path() + "/junk.psf");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a profile");
        junk.close();
        QCOMPARE(Exec(VEXMOCTL_BIN, {"reports", junk.fileName()}).code, 1);
        QCOMPARE(State("factory-resets"), QString("0"));

        // No mouse at all: the simulator has neither link.
        Ctl({"unplug", "cable"});
        const Run info = Exec(VEXMOCTL_BIN, {"info"});
        QCOMPARE(info.code, 1);
        QVERIFY(info.err.contains("no mouse"));
    }

    void numbersAreDecimalOrHexadecimal()
    {
        // Byte 4 of the first report is the sequence number given.
        const struct {
            const char* seq;
            const char* byte4;
        } cases[] = {{"010", "0A"}, {"0x0A", "0A"}, {"0X1f", "1F"}, {"08", "08"}, {"255", "FF"}};
        for (const auto& c : cases) {
            const QStringList reports = Expected({kProfile, "--seq", c.seq});
            QVERIFY2(!reports.isEmpty() && reports[0].size() == 66, qPrintable(reports.join(' ')));
            QVERIFY2(reports[0].mid(8, 2) == c.byte4, c.seq);
        }
    }

    void applyTakesTheUsersMacroLibrary()
    {
        // No library of the user's: the macro button cannot be written as the profile says, so
        // nothing is written at all.
        Run apply = Exec(VEXMOCTL_BIN, {"apply", kMacroProfile});
        QCOMPARE(apply.code, 1);
        QVERIFY2(apply.err.contains("button 2") && apply.err.contains("Greeting") &&
                     apply.err.contains("MacroLibraryFile.mlf"),
                 qPrintable(apply.err));
        QVERIFY(CommandReports().isEmpty());

        // With the user's library in place, the button plays the macro and the macro is sent.
        QVERIFY(QDir().mkpath(QFileInfo(UserLibrary()).path()));
        QVERIFY(QFile::copy(kLibrary, UserLibrary()));
        apply = Exec(VEXMOCTL_BIN, {"apply", kMacroProfile});
        QCOMPARE(apply.code, 0);
        const QStringList expected = Expected({kMacroProfile, "--library", kLibrary, "--seq", "1"});
        QCOMPARE(expected.size(), 15); // the 14 of a profile without macros and one macro chunk
        QCOMPARE(CommandReports(), expected);
        QCOMPARE(State("slot1"), QString("90 11 00")); // download index 1, played once
        QCOMPARE(State("macro1.status"), QString("complete"));

        // `reports` keeps to the library it is given: without one the button goes disabled.
        const QStringList withoutLibrary = Expected({kMacroProfile, "--seq", "1"});
        QCOMPARE(withoutLibrary.size(), 14);
        QCOMPARE(withoutLibrary[1].mid(14, 8), QString("01000000")); // slot 1: 00 00 00
    }

    void aMacroTooLongForTheMouseStopsTheCommand()
    {
        // macros.mlf with "Greeting" made as long as earlier versions let the editor make a
        // macro: 168 key actions, each a press of A (41 00 00 00).
        QFile in(kLibrary);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        // Taken as it lies, its byte-order mark included.
        const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
        const int keys = 168;
        const QString actions = QString("41000000").repeated(keys) + QString("0").repeated(8 * (336 - keys));
        QString longer = text;
        longer.replace(QRegularExpression("MacroActionNum=\\d+"), QString("MacroActionNum=%1").arg(keys));
        longer.replace(QRegularExpression("MacroCommandActionNum=\\d+"), QString("MacroCommandActionNum=%1").arg(keys));
        longer.replace(QRegularExpression("AllAction=[0-9A-Fa-f]+"), "AllAction=" + actions);
        QVERIFY(longer != text);
        const QString library = dir_->path() + "/long.mlf";
        QFile out(library);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(longer.utf16()), longer.size() * 2);
        out.close();

        for (const QString& command : {QStringLiteral("apply"), QStringLiteral("reports")}) {
            const Run r = Exec(VEXMOCTL_BIN, {command, kMacroProfile, "--library", library});
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("button 2") && r.err.contains("Greeting") && r.err.contains("168 key actions"),
                     qPrintable(r.err));
            QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
        }
        // Nothing reached the mouse, the macro's button assignment neither.
        QVERIFY(CommandReports().isEmpty());
        QCOMPARE(State("macro1.status"), QString("unknown"));
    }

    void applyNeedsTheMousesSensorOrTheSensorOption()
    {
        const struct {
            const char* name;
            QStringList setup;
            QStringList options;
            int code;
            const char* message;
        } cases[] = {
            {"late twice", {"late", "2"}, {}, 1, "without data"},
            {"unknown sensor", {"sensor", "0x55"}, {}, 1, "unknown sensor code 0x55"},
            {"unknown sensor, --sensor given", {"sensor", "0x55"}, {"--sensor", "0x3212"}, 0, ""},
            {"late, --sensor given", {"late", "2"}, {"--sensor", "12818"}, 0, ""},
        };
        for (const auto& c : cases) {
            Ctl({"clear-log"});
            Ctl({"late", "0"});
            Ctl({"sensor", "0x12"});
            Ctl(c.setup);
            const Run apply = Exec(VEXMOCTL_BIN, QStringList{"apply", kProfile} + c.options);
            QVERIFY2(apply.code == c.code, qPrintable(QString(c.name) + ": " + apply.err));
            if (c.code != 0) {
                QVERIFY2(apply.err.contains(c.message) && apply.err.contains("--sensor"),
                         qPrintable(apply.err));
                QVERIFY2(CommandReports().isEmpty(), c.name);
            } else {
                // The mouse is not asked, so the writes start at sequence number 0.
                QCOMPARE(CommandReports(), Expected({kProfile, "--seq", "0"}));
            }
        }
    }

    void unplugDuringApplyFails()
    {
        QProcess apply;
        Start(apply, VEXMOCTL_BIN, {"apply", kProfile});
        QVERIFY(apply.waitForStarted(kWaitMs));
        // Unplugged after a few of its 14 reports.
        QTRY_VERIFY_WITH_TIMEOUT(Commands().size() >= 3, kWaitMs);
        Ctl({"unplug", "cable"});
        const Run r = Finish(apply);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("did not take report") && r.err.contains("unplugged"),
                 qPrintable(r.err));
        QVERIFY(Commands().size() < 14);
    }

    void readOnlyInputsAreRead()
    {
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QString profile = CopyOf(kMacroProfile, "ro.psf", readOnly);
        const QString library = CopyOf(kLibrary, "ro.mlf", readOnly);
        QVERIFY(!profile.isEmpty() && !library.isEmpty());

        const QStringList expected = Expected({kMacroProfile, "--library", kLibrary});
        QCOMPARE(Expected({profile, "--library", library}), expected);

        QCOMPARE(Exec(VEXMOCTL_BIN, {"apply", profile, "--library", library}).code, 0);
        QCOMPARE(State("macro1.status"), QString("complete"));
        // The user's own library may be read-only too.
        QVERIFY(QDir().mkpath(QFileInfo(UserLibrary()).path()));
        QVERIFY(QFile::copy(library, UserLibrary()));
        QVERIFY(QFile::setPermissions(UserLibrary(), readOnly));
        QCOMPARE(Exec(VEXMOCTL_BIN, {"apply", profile}).code, 0);
        QCOMPARE(QFileInfo(profile).permissions() & QFile::WriteOwner, QFile::Permissions());
    }

    void mouseThatMayNotBeOpenedIsNamedAsSuch()
    {
        Ctl({"deny", "cable", "1"});
        for (const QStringList& args : {QStringList{"info"}, QStringList{"apply", kProfile},
                                        QStringList{"reset", "--yes"}}) {
            const Run r = Exec(VEXMOCTL_BIN, args);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("found but may not be opened") &&
                         r.err.contains("70-vexmo.rules") && !r.err.contains("no mouse"),
                     qPrintable(r.err));
        }
        Ctl({"deny", "cable", "0"});
        QCOMPARE(Exec(VEXMOCTL_BIN, {"info"}).code, 0);
    }

    void aSimulatorThatIsNotThereIsNamed()
    {
        // A simulator that has ended without removing its socket.
        const QString stale = dir_->path() + "/stale.sock";
        {
            vexmo::test::SimulatedMouse gone;
            QVERIFY(gone.Start(stale, {"--cable"}));
            gone.Kill();
        }
        QVERIFY(QFileInfo::exists(stale));
        const QString notSocket = dir_->path() + "/plain file";
        QFile plain(notSocket);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        // The command to copy quotes a path a shell would split.
        const struct {
            QString socket;
            const char* cause;
            QString command;
        } cases[] = {
            {dir_->path() + "/missing.sock", "no such socket", "serve --socket " + dir_->path() + "/missing.sock"},
            {stale, "nothing listens", "serve --socket " + stale},
            {notSocket, "not a socket", "serve --socket '" + notSocket + "'"},
        };
        for (const auto& c : cases) {
            for (const QStringList& args : {QStringList{"info"}, QStringList{"apply", kProfile},
                                            QStringList{"reset", "--yes"}}) {
                const Run r = Exec(VEXMOCTL_BIN, args, true, c.socket);
                const QString what = args.join(' ') + " at " + c.socket + ": " + r.err;
                QVERIFY2(r.code == 1, qPrintable(what));
                QVERIFY2(r.err.contains("simulated mouse is not reachable") && r.err.contains(c.socket) &&
                             r.err.contains(c.cause) && r.err.contains("vexmo-mouse-sim " + c.command) &&
                             !r.err.contains("no mouse"),
                         qPrintable(what));
            }
        }
        // The test's own simulator, reachable but with no link plugged, is no mouse.
        Ctl({"unplug", "cable"});
        const Run r = Exec(VEXMOCTL_BIN, {"info"});
        QVERIFY2(r.code == 1 && r.err.contains("no mouse") && r.err.contains(socket_) &&
                     !r.err.contains("not reachable"),
                 qPrintable(r.err));
    }

    void sensorTakesTheSensorOrTheCodeInfoPrints()
    {
        // info prints both forms; each picks the same tables, and another sensor other tables.
        Ctl({"sensor", "0x04"});
        const Run info = Exec(VEXMOCTL_BIN, {"info"});
        QVERIFY2(info.out.contains("sensor=0x3104\n") && info.out.contains("sensor_code=0x04\n"),
                 qPrintable(info.out));
        const QStringList bySensor = Expected({kProfile, "--sensor", "0x3104"});
        QCOMPARE(bySensor.size(), 14);
        QCOMPARE(Expected({kProfile, "--sensor", "0x04"}), bySensor);
        QVERIFY(Expected({kProfile, "--sensor", "0x12"}) != bySensor);
        QCOMPARE(Expected({kProfile, "--sensor", "0x12"}), Expected({kProfile}));

        // apply with the code: the mouse is not asked, and gets the same reports.
        Ctl({"late", "2"});
        QCOMPARE(Exec(VEXMOCTL_BIN, {"apply", kProfile, "--sensor", "0x04"}).code, 0);
        QCOMPARE(CommandReports(), Expected({kProfile, "--sensor", "0x3104", "--seq", "0"}));

        // A wrong value names the valid ones, in both forms.
        for (const QString& command : {QStringLiteral("reports"), QStringLiteral("apply")}) {
            const Run r = Exec(VEXMOCTL_BIN, {command, kProfile, "--sensor", "0x3213"});
            QCOMPARE(r.code, 2);
            QVERIFY2(r.err.contains("0x3212 (code 0x12)") && r.err.contains("0x3104 (code 0x04)"), qPrintable(r.err));
        }
    }

    void unreadableProfileSaysWhy()
    {
        const QString large = dir_->path() + "/large.psf";
        QFile big(large);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize((1 << 20) + 1));
        big.close();
        const QString junk = dir_->path() + "/junk.psf";
        QFile junkFile(junk);
        QVERIFY(junkFile.open(QIODevice::WriteOnly));
        junkFile.write("not a profile");
        junkFile.close();
        const QString locked = CopyOf(kProfile, "locked.psf", QFile::Permissions());
        QVERIFY(!locked.isEmpty());

        const struct {
            QString path;
            const char* cause;
            bool needsPermissions = false;
        } cases[] = {
            {dir_->path() + "/missing.psf", "no such file"},
            {dir_->path(), "a folder"},
            {"/dev/null", "not a regular file"},
            {large, "more than the 1048576"},
            {junk, "not a profile file"},
            {locked, "may not be read", true},
        };
        for (const auto& c : cases) {
            if (c.needsPermissions && geteuid() == 0)
                continue; // root reads every file
            for (const QStringList& args : {QStringList{"reports", c.path}, QStringList{"apply", c.path},
                                            QStringList{"reports", kProfile, "--since", c.path}}) {
                const Run r = Exec(VEXMOCTL_BIN, args);
                QVERIFY2(r.code == 1 && r.err.contains("cannot read profile " + c.path + ": ") &&
                             r.err.contains(c.cause),
                         qPrintable(args.join(' ') + ": " + r.err));
            }
        }
        // A library is told apart the same way.
        const Run r = Exec(VEXMOCTL_BIN, {"reports", kProfile, "--library", junk});
        QVERIFY2(r.code == 1 && r.err.contains("cannot read macro library " + junk + ": ") &&
                     r.err.contains("not a macro library file"),
                 qPrintable(r.err));
        QVERIFY(CommandReports().isEmpty());
    }

    void reportsWarnsOfMacroButtonsWithoutALibrary()
    {
        const struct {
            QStringList args;
            bool warns;
        } cases[] = {
            {{kMacroProfile}, true},
            {{kMacroProfile, "--since", kProfile}, true},
            {{kMacroProfile, "--library", kLibrary}, false},
            {{kProfile}, false}, // no macro buttons
        };
        for (const auto& c : cases) {
            const Run r = Exec(VEXMOCTL_BIN, QStringList{"reports"} + c.args, false);
            QCOMPARE(r.code, 0);
            QVERIFY(!r.out.isEmpty());
            const bool warned = r.err.contains("warning") && r.err.contains("disabled") &&
                                r.err.contains("2 (\"Greeting\")");
            QVERIFY2(warned == c.warns && (c.warns || r.err.isEmpty()), qPrintable(c.args.join(' ') + ": " + r.err));
        }
    }

    void resetAsksOnATerminal()
    {
        const struct {
            const char* name;
            QStringList options;
            QByteArray answer; // typed once the question is out; empty: no question
            int code;
            int resets;
        } cases[] = {
            {"yes", {}, "y\n", 0, 1},
            {"YES in full", {}, "YES\n", 0, 1},
            {"no", {}, "n\n", 1, 0},
            {"just enter", {}, "\n", 1, 0},
            {"end of input", {}, "\x04", 1, 0},
            {"--yes asks nothing", {"--yes"}, "", 0, 1},
        };
        for (const auto& c : cases) {
            Ctl({"clear-state"});
            const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            QVERIFY(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
            const QString terminal = QString::fromLocal8Bit(ptsname(master));
            QProcess p;
            p.setStandardInputFile(terminal);
            Start(p, VEXMOCTL_BIN, QStringList{"reset"} + c.options);
            QVERIFY(p.waitForStarted(kWaitMs));
            p.setReadChannel(QProcess::StandardError);
            QByteArray said;
            if (!c.answer.isEmpty()) {
                while (!said.contains("[y/N]") && p.waitForReadyRead(kWaitMs))
                    said += p.readAllStandardError();
                QVERIFY2(said.contains("[y/N]"), c.name);
                QCOMPARE(::write(master, c.answer.constData(), size_t(c.answer.size())), ssize_t(c.answer.size()));
            }
            Run r = Finish(p);
            ::close(master);
            r.err.prepend(QString::fromUtf8(said));
            QVERIFY2(r.code == c.code, qPrintable(QString(c.name) + ": " + r.err));
            QVERIFY2(c.answer.isEmpty() != r.err.contains("[y/N]"), qPrintable(QString(c.name) + ": " + r.err));
            QVERIFY2(c.code == 0 || r.err.contains("nothing was sent"), qPrintable(r.err));
            QCOMPARE(State("factory-resets"), QString::number(c.resets));
        }
    }
};

QTEST_GUILESS_MAIN(TestVexmoctl)
#include "test_vexmoctl.moc"
