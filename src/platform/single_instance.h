// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One running copy per user: a lock file named after the instance mutex, and a local socket named
// after the main window class through which a second copy asks the first to come forward.
//
// Both live in $XDG_RUNTIME_DIR, or without it in /tmp/vexmo-<uid>, made with mode 0700. A
// folder that is not a directory of this user's own, or that others may write to, is not used:
// another user could hold the lock or take the socket's name, and every start would end
// silently. $XDG_RUNTIME_DIR failing that (inherited through su, or shared) gives way to the
// /tmp folder; when that fails too, the program says so on standard error and runs without the
// guard. So does a lock that cannot be taken for any reason but another copy holding it.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>

namespace vexmo {

inline constexpr const char* kInstanceMutexName = "20210610 Mouse 33XX";
inline constexpr const char* kMainWindowClass = "Quorvane_Pyx";
inline constexpr int kMsgBringForward = 2999;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the instance lock. False when another copy holds it. True without a lock, after a
    // message on standard error, when no runtime folder may be trusted (see above) or the lock
    // cannot be taken for another reason (a folder it may not write in): the copy runs
    // unguarded.
    bool Acquire();
    // True once Acquire took the lock; false for a copy that runs unguarded.
    bool Guarded() const { return lock_ != nullptr; }

    // For a second copy: sends message 2999 to the running copy's window and waits for its
    // answer. Returns false when no window is listening (nothing is sent then) or none answered.
    static bool SendBringForward(int timeoutMs = 5000);

    // For the running copy: starts listening; every message that arrives is handed to the
    // handler on the UI thread and its result sent back. False (nothing listens) for a copy
    // that runs unguarded.
    bool Listen(std::function<long(int message)> handler);
    // For the running copy that is ending: a second copy started from now on finds no window to
    // ask and waits for this one's lock instead.
    void StopListening();

    // The per-user folder holding the lock file and the socket, created when missing; empty
    // when it may not be trusted, with the reason in *problem. *passedOver tells why
    // $XDG_RUNTIME_DIR, when set, was not taken.
    static QString RuntimeFolder(QString* problem = nullptr, QString* passedOver = nullptr);

private:
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<long(int)> handler_;
};

} // namespace vexmo
