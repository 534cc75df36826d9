// SPDX-License-Identifier: GPL-2.0-or-later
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
            // The server writes its display number to -displayfd once it takes clients.
            process_.start(program, QStringList{display, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp",
                                                "-noreset"} +
                                        extra);
            if (!process_.waitForStarted(5000))
                return {};
            QByteArray said;
            while (!said.contains('\n') && process_.waitForReadyRead(10000))
                said += process_.readAllStandardOutput();
            if (said.trimmed() == QByteArray::number(number))
                return display;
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
    QProcess process_;
};

} // namespace vexmo::test
