#pragma once
// A desktop of its own for one end-to-end test program: a private X server, home and runtime
// folders, and the simulated mouse serving on a socket among them; with the environment the
// program under test runs in, and the simulator's and xdotool's commands.

#include "xvfb_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace vexmo::test {

inline constexpr int kDesktopWaitMs = 15000;

// Runs a program to its end, bounded by kDesktopWaitMs; its standard output, trimmed. `exitCode`
// gets the exit code, or -1 when the program crashed or had to be killed.
inline QString RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                          int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(kDesktopWaitMs)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class DesktopSession {
public:
    ~DesktopSession() { Stop(); }

    // What is missing for a desktop here (Xvfb, xdotool), or empty.
    static QString Missing()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            return QStringLiteral("Xvfb or xdotool is missing (scripts/install-deps installs both)");
        return {};
    }

    // The X server on a 1920 × 1080 screen and the simulator with `simOptions`; false when
    // either does not come up.
    bool Start(const QStringList& simOptions = {"--cable"})
    {
        QDir().mkpath(Path() + "/run");
        QFile::setPermissions(Path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        display_ = xvfb_.Start("1920x1080x24");
        if (display_.isEmpty())
            return false;
        sim_.start(VEXMO_SIM_BIN, QStringList{"serve", "--socket", Socket()} + simOptions);
        if (!sim_.waitForStarted(kDesktopWaitMs))
            return false;
        // The simulator says "ready <socket>" once it takes connections.
        QByteArray said;
        while (!said.contains('\n') && sim_.waitForReadyRead(kDesktopWaitMs))
            said += sim_.readAllStandardOutput();
        return said.startsWith("ready ");
    }

    void Stop()
    {
        if (sim_.state() != QProcess::NotRunning) {
            Ctl({"quit"});
            if (!sim_.waitForFinished(kDesktopWaitMs))
                sim_.kill();
            sim_.waitForFinished();
        }
        xvfb_.Stop();
    }

    QString Path() const { return dir_.path(); }
    QString Socket() const { return dir_.path() + "/sim.sock"; }
    QString DataFolder() const { return dir_.path() + "/config/QuorvaneData20230718A/config/"; }
    QString SignsPath() const { return dir_.path() + "/signs"; }
    QString ProfilePath(int slot) const { return DataFolder() + QStringLiteral("default%1.psf").arg(slot); }

    // The environment of the program under test: this desktop's folders, display and mouse.
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", dir_.path() + "/run");
        env.insert("VEXMO_MOUSE_SIM", Socket());
        env.insert("VEXMO_TEST_SIGNS", SignsPath());
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    QString Ctl(const QStringList& command) const
    {
        return RunProgram(VEXMO_SIM_BIN, QStringList{"ctl", "--socket", Socket()} + command, Env());
    }
    QString Xdotool(const QStringList& args) const { return RunProgram("xdotool", args, Env()); }

    // The feature reports the simulated mouse got, identity queries left out, as upper-case hex.
    QStringList CommandLog() const
    {
        QStringList out;
        for (const QString& line : Ctl({"log"}).split('\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(' ');
            if (fields.size() >= 2 && !fields[1].startsWith("0c0120", Qt::CaseInsensitive))
                out << fields[1].toUpper();
        }
        return out;
    }

    // The signs the programs of this desktop gave so far (VEXMO_TEST_SIGNS), one a line:
    // "shown <class>" and "hidden <class>" for their windows, and the moments they name.
    QStringList Signs() const
    {
        QFile file(SignsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Where the signs stand now: a later WaitForSign looks only at what comes after.
    qsizetype SignMark() const { return Signs().size(); }
    // Waits until `sign` has been given after `mark`, for kDesktopWaitMs at most; false if not.
    bool WaitForSign(const QString& sign, qsizetype mark) const
    {
        return QTest::qWaitFor([&] { return Signs().indexOf(sign, mark) >= 0; }, kDesktopWaitMs);
    }

private:
    QTemporaryDir dir_;
    QString display_;
    XvfbServer xvfb_;
    QProcess sim_;
};

} // namespace vexmo::test
