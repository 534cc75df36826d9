// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace vexmo {

namespace {

QString SocketPath()
{
    return SingleInstance::RuntimeFolder() + "/" + kMainWindowClass;
}

// Whether folder (a link is followed when followLinks) is this user's own directory and nobody
// else's to write in; anything else may be another user's, who could then hold the lock or take
// the socket's name. Empty when it is, the reason otherwise.
QString FolderProblem(const QString& folder, bool followLinks)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    if ((followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0)
        return QString("cannot look at %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return QString("%1 is not a directory").arg(folder);
    if (st.st_uid != ::getuid())
        return QString("%1 belongs to another user").arg(folder);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QString("others may write to %1").arg(folder);
    return {};
}

// Makes /tmp/vexmo-<uid> if it is not there, then checks it; a link there is not followed, as
// anybody may have put it in /tmp.
QString CheckedFallbackFolder(const QString& folder, QString& problem)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        problem = QString("cannot make %1: %2")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    problem = FolderProblem(folder, false);
    return problem.isEmpty() ? folder : QString();
}

QString LockErrorText(QLockFile::LockError error, int savedErrno)
{
    switch (error) {
    case QLockFile::PermissionError:
        return QStringLiteral("no permission to write it");
    case QLockFile::UnknownError:
        return savedErrno != 0 ? QString::fromLocal8Bit(std::strerror(savedErrno)) : QStringLiteral("unknown error");
    default:
        return QStringLiteral("it could not be taken");
    }
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    server_.close();
}

QString SingleInstance::RuntimeFolder(QString* problem, QString* passedOver)
{
    if (passedOver)
        passedOver->clear();
    // A runtime folder inherited from another user (after su) or shared with others is checked
    // as the fallback is; the user's own variable may point through a link.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString why = FolderProblem(runtime, true);
        if (why.isEmpty()) {
            if (problem)
                problem->clear();
            return runtime;
        }
        if (passedOver)
            *passedOver = why;
    }
    QString why;
    const QString folder =
        CheckedFallbackFolder(QDir::tempPath() + QString("/vexmo-%1").arg(::getuid()), why);
    if (problem)
        *problem = why;
    return folder;
}

bool SingleInstance::Acquire()
{
    QString problem, passedOver;
    const QString folder = RuntimeFolder(&problem, &passedOver);
    if (!passedOver.isEmpty())
        std::fprintf(stderr, "vexmo: XDG_RUNTIME_DIR is not used: %s\n", qPrintable(passedOver));
    if (folder.isEmpty()) {
        std::fprintf(stderr, "vexmo: %s; running without the check for another running copy\n",
                     qPrintable(problem));
        lock_.reset();
        return true;
    }
    const QString path = folder + "/" + kInstanceMutexName + ".lock";
    lock_ = std::make_unique<QLockFile>(path);
    // A lock left by a crashed copy is taken over (QLockFile checks whether its owner still runs).
    lock_->setStaleLockTime(0);
    errno = 0;
    if (lock_->tryLock(0))
        return true;
    const int savedErrno = errno;
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    if (error == QLockFile::LockFailedError)
        return false;   // another copy holds it
    // Nobody holds it, and nobody will: waiting for it, or for a window to ask, would only end
    // this start unheard.
    std::fprintf(stderr, "vexmo: cannot take the lock %s: %s; running without the check for another running copy\n",
                 qPrintable(path), qPrintable(LockErrorText(error, savedErrno)));
    return true;
}

bool SingleInstance::SendBringForward(int timeoutMs)
{
    if (RuntimeFolder().isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QByteArray::number(kMsgBringForward) + "\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Like a synchronous send: wait for the window's answer before ending. A copy that stopped
    // listening while this one queued drops the connection unanswered.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return true;
}

void SingleInstance::StopListening()
{
    server_.close();
    handler_ = nullptr;
}

bool SingleInstance::Listen(std::function<long(int)> handler)
{
    handler_ = std::move(handler);
    if (!Guarded())
        return false;
    const QString path = SocketPath();
    // We hold the instance lock, so a socket file still there belongs to a copy that is gone.
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path))
        return false;
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, client, [this, client] {
                while (client->canReadLine()) {
                    bool ok = false;
                    const int message = client->readLine(64).trimmed().toInt(&ok);
                    // Only the bring-forward request is accepted from outside.
                    const long result = (ok && message == kMsgBringForward && handler_) ? handler_(message) : -1;
                    client->write(QByteArray::number(static_cast<qlonglong>(result)) + "\n");
                    client->flush();
                }
            });
        }
    });
    return true;
}

} // namespace vexmo
