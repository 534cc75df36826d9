// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The simulated mouse of an end-to-end test: `vexmo-mouse-sim serve` on a socket in the test's
// folder, ready once it says so, driven by its control commands, and stopped at the end.

#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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

class SimulatedMouse {
public:
    ~SimulatedMouse() { Stop(); }

    // Serves on `socket` with `options` ("--cable", "--show", "0", ...); true once the simulator
    // has said it takes connections.
    bool Start(const QString& socket, const QStringList& options)
    {
        socket_ = socket;
        process_.start(VEXMO_SIM_BIN, QStringList{"serve", "--socket", socket} + options);
        if (!process_.waitForStarted(kDesktopWaitMs))
            return false;
        QByteArray said;
        while (!said.contains('\n') && process_.waitForReadyRead(kDesktopWaitMs))
            said += process_.readAllStandardOutput();
        return said.startsWith("ready ");
    }

    // Ends it by its quit command, or kills it when it does not go.
    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        Ctl({"quit"});
        if (!process_.waitForFinished(kDesktopWaitMs))
            process_.kill();
        process_.waitForFinished();
    }

    // Gone at once, as a crash would take it.
    void Kill()
    {
        process_.kill();
        process_.waitForFinished(kDesktopWaitMs);
    }

    const QString& Socket() const { return socket_; }

    // A control command's output, trimmed; `exitCode` as RunProgram gives it.
    QString Ctl(const QStringList& command, int* exitCode = nullptr) const
    {
        return RunProgram(VEXMO_SIM_BIN, QStringList{"ctl", "--socket", socket_} + command,
                          QProcessEnvironment::systemEnvironment(), exitCode);
    }

    // Every report the mouse got, with the time it came, identity queries (0x20) left out.
    QList<QPair<qint64, QString>> Commands() const
    {
        QList<QPair<qint64, QString>> commands;
        for (const QString& line : Ctl({"log"}).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(' ');
            if (f.size() >= 2 && !IsIdentityQuery(f[1]))
                commands.append({f[0].toLongLong(), f[1].toUpper()});
        }
        return commands;
    }

    // The same reports as upper-case hex, without their times.
    QStringList CommandLog() const
    {
        QStringList reports;
        for (const auto& c : Commands())
            reports << c.second;
        return reports;
    }

    // How many identity queries the mouse got.
    int IdentityQueries() const
    {
        int n = 0;
        for (const QString& line : Ctl({"log"}).split('\n', Qt::SkipEmptyParts))
            n += IsIdentityQuery(line.section(' ', 1, 1)) ? 1 : 0;
        return n;
    }

    // One value of the mouse's state ("slot1", "macro1.status", ...), or "missing".
    QString State(const QString& key) const
    {
        for (const QString& line : Ctl({"state"}).split('\n', Qt::SkipEmptyParts))
            if (line.startsWith(key + "="))
                return line.mid(key.size() + 1);
        return QStringLiteral("missing");
    }
    QStringList StateLines() const { return Ctl({"state"}).split('\n', Qt::SkipEmptyParts); }

private:
    static bool IsIdentityQuery(const QString& report) { return report.startsWith("0c0120", Qt::CaseInsensitive); }

    QProcess process_;
    QString socket_;
};

} // namespace vexmo::test
