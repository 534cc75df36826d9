// The single-instance guard's folder when there is no XDG_RUNTIME_DIR: made private, and not
// used when it may be another user's.

#include "platform/single_instance.h"
#include "stderr_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace vexmo;
using vexmo::test::StderrCapture;

class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> tmp_;

    QString Fallback() const { return tmp_->path() + QString("/vexmo-%1").arg(::getuid()); }
    QString LockFile() const { return Fallback() + "/" + kInstanceMutexName + ".lock"; }

private slots:
    void init()
    {
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
    }

    void cleanup()
    {
        // A folder handed to another user must be ours again to be removed.
        if (::lchown(QFile::encodeName(Fallback()).constData(), ::getuid(), ::getgid()) == 0)
            ::chmod(QFile::encodeName(Fallback()).constData(), 0700);
        tmp_.reset();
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
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QVERIFY(QFile::exists(LockFile()));
        QVERIFY(first.Listen([](int) { return 0L; }));

        SingleInstance second;
        QVERIFY2(!second.Acquire(), "the first copy holds the lock");
    }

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
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
            if (kind == "open")
                QCOMPARE(::chmod(path.constData(), 01777), 0);
            if (kind == "group")
                QCOMPARE(::chmod(path.constData(), 0770), 0);
            if (kind == "foreign") {
                if (::getuid() != 0)
                    QSKIP("handing a folder to another user needs root");
                QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
            }
        } else if (kind == "link") {
            QVERIFY(QDir().mkdir(tmp_->path() + "/mine"));
            QCOMPARE(::chmod(QFile::encodeName(tmp_->path() + "/mine").constData(), 0700), 0);
            QVERIFY(QFile::link(tmp_->path() + "/mine", Fallback()));
        } else {
            QFile file(Fallback());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        StderrCapture err;
        SingleInstance first;
        SingleInstance second;
        // Both copies run, unguarded, and nothing is put into the folder.
        QVERIFY(first.Acquire());
        QVERIFY(!first.Guarded());
        QVERIFY(second.Acquire());
        QVERIFY(!second.Guarded());
        QVERIFY(!first.Listen([](int) { return 0L; }));
        QVERIFY(!SingleInstance::SendBringForward(500));
        const QString text = QString::fromLocal8Bit(err.Text());
        QVERIFY2(text.contains(reason) && text.contains(Fallback()) &&
                     text.contains("running without the check"),
                 qPrintable(text));
        QVERIFY(!QFile::exists(LockFile()));
        QVERIFY(!QFile::exists(tmp_->path() + "/mine/" + kInstanceMutexName + ".lock"));
        QVERIFY(!QFile::exists(tmp_->path() + "/mine/" + kMainWindowClass));
    }

    void runtimeFolderIsUsedWhenSet()
    {
        QVERIFY(QDir().mkdir(tmp_->path() + "/run"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp_->path() + "/run"));
        SingleInstance first;
        QVERIFY(first.Acquire());
        QVERIFY(first.Guarded());
        QVERIFY(QFile::exists(tmp_->path() + "/run/" + kInstanceMutexName + ".lock"));
        QVERIFY(!QFile::exists(Fallback()));
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
