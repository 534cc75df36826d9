#pragma once
// A private Xvfb for one test program. Each program takes a display number of its own, derived
// from its process id, instead of the first free one: when two tests share a machine, one
// server shutting down can remove the socket of another that has just taken the same number.
// The server never resets: by default Xvfb starts afresh whenever its last client leaves, and a
// client that connects meanwhile (the next program a test starts) is refused.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <unistd.h>

namespace vexmo::test {

class XvfbServer {
public:
    ~XvfbServer() { Stop(); }

    // Starts Xvfb with the given screen ("1920x1080x24") and extra arguments; the display name
    // (":N") once it accepts connections, or empty.
    QString Start(const QString& screen, const QStringList& extra = {})
    {
        const QString program = QStandardPaths::findExecutable("Xvfb");
        if (program.isEmpty())
            return {};
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int number = 300 + static_cast<int>((getpid() * 7 + attempt * 13) % 600);
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            const QString display = QStringLiteral(":%1").arg(number);
            process_.start(program, QStringList{display, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"} + extra);
            if (!process_.waitForStarted(5000))
                return {};
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            for (int waited = 0; waited < 100 && process_.state() == QProcess::Running; ++waited) {
                if (QFileInfo::exists(socket) && Answers(display))
                    return display;
                QThread::msleep(50);
            }
            Stop(); // another server took the number first: try the next one
        }
        return {};
    }

    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

private:
    // The server on `display` takes a client: the socket alone may be another server's.
    static bool Answers(const QString& display)
    {
        QProcess probe;
        probe.start("xdpyinfo", {"-display", display});
        return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    QProcess process_;
};

} // namespace vexmo::test
