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

// Makes /tmp/vexmo-<uid> if it is not there, then checks that it is this user's own directory
// and nobody else's to write in; anything else may be another user's.
QString CheckedFallbackFolder(const QString& folder, QString& problem)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        problem = QString("cannot make %1: %2")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        problem = QString("cannot look at %1: %2")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!S_ISDIR(st.st_mode))
        problem = QString("%1 is not a directory").arg(folder);
    else if (st.st_uid != ::getuid())
        problem = QString("%1 belongs to another user").arg(folder);
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        problem = QString("others may write to %1").arg(folder);
    return problem.isEmpty() ? folder : QString();
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    server_.close();
}

QString SingleInstance::RuntimeFolder(QString* problem)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    QString why;
    const QString folder =
        CheckedFallbackFolder(QDir::tempPath() + QString("/vexmo-%1").arg(::getuid()), why);
    if (problem)
        *problem = why;
    return folder;
}

bool SingleInstance::Acquire()
{
    QString problem;
    const QString folder = RuntimeFolder(&problem);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "vexmo: %s; running without the check for another running copy\n",
                     qPrintable(problem));
        lock_.reset();
        return true;
    }
    lock_ = std::make_unique<QLockFile>(folder + "/" + kInstanceMutexName + ".lock");
    // A lock left by a crashed copy is taken over (QLockFile checks whether its owner still runs).
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return true;
    lock_.reset();
    return false;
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
