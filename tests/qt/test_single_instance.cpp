// SPDX-License-Identifier: GPL-2.0-or-later
// The single-instance guard's folder: XDG_RUNTIME_DIR when it is the user's own, else a private
// folder in /tmp, and not used when that may be another user's; a lock that cannot be taken for
// another reason than a running copy leaves the copy to run unguarded.

#include "platform/single_instance.h"
#include "stderr_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vexmo;
using vexmo::test::StderrCapture;

// Tests where the single-instance guard keeps its lock, and what happens when it cannot keep one.
// init runs before each test: it gives the test an empty temporary TMPDIR and unsets
// XDG_RUNTIME_DIR, so the expected folder is the per-user fallback unless the test sets a runtime
// folder. Each test builds a folder state and then calls Acquire, Guarded, Listen and
// SendBringForward. It reads the warnings through StderrCapture and checks which lock files exist
// afterwards. cleanup gives a changed fallback back to the user before the tree is deleted.
class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup, so no lock or folder carries over from one test to
    // the next.
    std::unique_ptr<QTemporaryDir> tmp_;

    // The folder the tests expect under TMPDIR, named by user id: uid 1000 gives <tmp>/vexmo-1000.
    QString Fallback() const { return tmp_->path() + QString("/vexmo-%1").arg(::getuid()); }
    QString LockFile() const { return Fallback() + "/" + kInstanceMutexName + ".lock"; }

private slots:
    void init()
    {
        // A test that cannot get a temporary folder fails here, before it changes any environment
        // variable.
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        // With no runtime folder set, only the fallback can be chosen; tests that set one also
        // unset it when they finish.
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
    }

    void cleanup()
    {
        // A folder handed to another user must be ours again to be removed.
        if (::lchown(QFile::encodeName(Fallback()).constData(), ::getuid(), ::getgid()) == 0)
            ::chmod(QFile::encodeName(Fallback()).constData(), 0700);
        // This deletes the whole tree, fallback and lock files included; ownership and mode are
        // restored above first.
        tmp_.reset();
        // The path it named has just been deleted.
        qunsetenv("TMPDIR");
    }

    void fallbackFolderIsMadePrivateAndGuards()
    {
        SingleInstance first;
        QVERIFY(first.Acquire());
        QVERIFY(first.Guarded());
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(Fallback()).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, so 0700 must
        // match exactly.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QVERIFY(QFile::exists(LockFile()));
        // Listen succeeds here because the copy is guarded; the unguarded cases expect it to fail.
        QVERIFY(first.Listen([](int) { return 0L; }));

        // first is still in scope, so its lock is held while the second copy tries.
        SingleInstance second;
        QVERIFY2(!second.Acquire(), "the first copy holds the lock");
    }

    // kind picks how the fallback path is prepared; reason is the text the warning must contain.
    void folderThatMayBeAnotherUsersIsNotUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("writable by others") << "open" << "others may write";
        QTest::newRow("writable by the group") << "group" << "others may write";
        QTest::newRow("another user's") << "foreign" << "another user";
        QTest::newRow("a link to our own folder") << "link" << "not a directory";
        QTest::newRow("a file") << "file" << "not a directory";
    }

    void folderThatMayBeAnotherUsersIsNotUsed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray path = QFile::encodeName(Fallback());
        if (kind == "open" || kind == "group" || kind == "foreign") {
            // Made private first, then loosened or given away per row, so each row differs from a
            // good folder in one way only.
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
            if (kind == "open")
                QCOMPARE(::chmod(path.constData(), 01777), 0);
            if (kind == "group")
                QCOMPARE(::chmod(path.constData(), 0770), 0);
            if (kind == "foreign") {
                // Only root may hand a folder to a uid other than its own.
                if (::getuid() != 0)
                    QSKIP("handing a folder to another user needs root");
                QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
            }
        } else if (kind == "link") {
            // A private folder of our own, which the fallback path links to; it is refused as not
            // a directory even though its target would pass.
            QVERIFY(QDir().mkdir(tmp_->path() + "/mine"));
            QCOMPARE(::chmod(QFile::encodeName(tmp_->path() + "/mine").constData(), 0700), 0);
            QVERIFY(QFile::link(tmp_->path() + "/mine", Fallback()));
        } else {
            QFile file(Fallback());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        // Capture starts before the copies are made, so every warning they print is kept.
        StderrCapture err;
        SingleInstance first;
        SingleInstance second;
        // Both copies run, unguarded, and nothing is put into the folder.
        QVERIFY(first.Acquire());
        QVERIFY(!first.Guarded());
        QVERIFY(second.Acquire());
        QVERIFY(!second.Guarded());
        // An unguarded copy opens no listener.
        QVERIFY(!first.Listen([](int) { return 0L; }));
        // With no listener running, there is nothing for the message to reach.
        QVERIFY(!SingleInstance::SendBringForward(500));
        const QString text = QString::fromLocal8Bit(err.Text());
        QVERIFY2(text.contains(reason) && text.contains(Fallback()) &&
                     text.contains("running without the check"),
                 qPrintable(text));
        QVERIFY(!QFile::exists(LockFile()));
        // Nothing may be written through the link into its target.
        QVERIFY(!QFile::exists(tmp_->path() + "/mine/" + kInstanceMutexName + ".lock"));
        QVERIFY(!QFile::exists(tmp_->path() + "/mine/" + kMainWindowClass));
    }

    void runtimeFolderThatMayBeAnotherUsersGivesWayToTheFallback_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("writable by the group") << "group" << "others may write";
        QTest::newRow("writable by others") << "open" << "others may write";
        QTest::newRow("another user's, as after su") << "foreign" << "another user";
        QTest::newRow("a file") << "file" << "not a directory";
        // missing: XDG_RUNTIME_DIR names a path that does not exist.
        QTest::newRow("missing") << "missing" << "cannot look at";
    }

    void runtimeFolderThatMayBeAnotherUsersGivesWayToTheFallback()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString run = tmp_->path() + "/run";
        const QByteArray runPath = QFile::encodeName(run);
        if (kind == "file") {
            QFile file(run);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind != "missing") {
            QCOMPARE(::mkdir(runPath.constData(), 0700), 0);
            if (kind == "group")
                QCOMPARE(::chmod(runPath.constData(), 0770), 0);
            if (kind == "open")
                QCOMPARE(::chmod(runPath.constData(), 01777), 0);
            if (kind == "foreign") {
                if (::getuid() != 0)
                    QSKIP("handing a folder to another user needs root");
                QCOMPARE(::chown(runPath.constData(), 65534, 65534), 0);
            }
        }
        // Set after the folder is prepared, so the guard sees the final state.
        qputenv("XDG_RUNTIME_DIR", runPath);

        StderrCapture err;
        SingleInstance first;
        QVERIFY(first.Acquire());
        QVERIFY(first.Guarded());
        SingleInstance second;
        // The refused runtime folder costs nothing: the fallback lock still turns the second copy
        // away.
        QVERIFY2(!second.Acquire(), "the fallback guards as the runtime folder would");
        QVERIFY(QFile::exists(LockFile()));
        QVERIFY(!QFile::exists(run + "/" + kInstanceMutexName + ".lock"));
        const QString text = QString::fromLocal8Bit(err.Text());
        QVERIFY2(text.contains("XDG_RUNTIME_DIR") && text.contains(run) && text.contains(reason),
                 qPrintable(text));
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void lockThatCannotBeTakenLeavesTheCopyUnguarded()
    {
        // A runtime folder of the user's own, private, that it may not write in.
        const QString run = tmp_->path() + "/run";
        const QByteArray runPath = QFile::encodeName(run);
        // 0500 lets the owner look in but not create the lock, so the folder passes every
        // ownership check and fails only when the lock is taken.
        QCOMPARE(::mkdir(runPath.constData(), 0500), 0);
        qputenv("XDG_RUNTIME_DIR", runPath);

        // Root writes anywhere: as root, the copy runs as another user, in a folder of its own.
        const bool asOther = ::geteuid() == 0;
        if (asOther) {
            // 0711 lets the other user pass through the temporary folder to reach run without
            // listing it.
            QCOMPARE(::chmod(QFile::encodeName(tmp_->path()).constData(), 0711), 0);
            QCOMPARE(::chown(runPath.constData(), 65534, 65534), 0);
        }
        StderrCapture err;
        // Without root, child stays 0 and the copy runs in this process.
        const pid_t child = asOther ? ::fork() : 0;
        int outcome = -1;   // 0 unguarded, 1 ended as a second copy would, 2 guarded
        if (child == 0) {
            // Groups and gid are dropped before uid, because once the uid is dropped the process
            // may no longer change them; exit code 90 then fails the outcome check.
            if (asOther && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                            ::setresuid(65534, 65534, 65534) != 0))
                ::_exit(90);
            SingleInstance copy;
            // E.g. Acquire true and Guarded false gives 0, the only outcome the test accepts.
            outcome = !copy.Acquire() ? 1 : copy.Guarded() ? 2 : 0;
            if (asOther) {
                // _exit skips the stdio flush, so the warning is flushed here or it would be lost.
                std::fflush(stderr);
                ::_exit(outcome);
            }
        } else {
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            // A child killed by a signal counts as -1.
            outcome = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        const QString text = QString::fromLocal8Bit(err.Text());
        QVERIFY2(outcome == 0, qPrintable(QString("outcome %1: %2").arg(outcome).arg(text)));
        QVERIFY2(text.contains("cannot take the lock") && text.contains(run) &&
                     text.contains("permission") && text.contains("running without the check"),
                 qPrintable(text));
        // The runtime folder was accepted; the copy runs unguarded only because the lock could not
        // be taken.
        QVERIFY2(!text.contains("XDG_RUNTIME_DIR is not used"), qPrintable(text));
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void runtimeFolderIsUsedWhenSet()
    {
        QVERIFY(QDir().mkdir(tmp_->path() + "/run"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp_->path() + "/run"));
        SingleInstance first;
        QVERIFY(first.Acquire());
        QVERIFY(first.Guarded());
        QVERIFY(QFile::exists(tmp_->path() + "/run/" + kInstanceMutexName + ".lock"));
        // When the runtime folder serves, the fallback is never created.
        QVERIFY(!QFile::exists(Fallback()));
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

// The tests need no GUI, only an event-loop-free core application.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
