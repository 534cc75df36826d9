// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop notifications on a session bus of the test's own (dbus-daemon): no service means no
// notification and no error; with a notification service on the bus the call reaches it with the
// summary, the body and the program's desktop entry.

#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

using namespace vexmo;

namespace {

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString app;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int)
    {
        calls.append({app, summary, body, hints});
        return static_cast<uint>(calls.size());
    }
};

} // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT

private:
    QProcess bus_;
    QString address_;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            QSKIP("dbus-daemon is missing (scripts/install-deps installs it)");
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        QVERIFY(bus_.waitForStarted());
        QTRY_VERIFY(bus_.canReadLine() || bus_.waitForReadyRead(100));
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
        // Read when the program first reaches for the session bus, which is after this.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    }

    void cleanupTestCase()
    {
        if (bus_.state() != QProcess::NotRunning) {
            bus_.terminate();
            bus_.waitForFinished();
        }
    }

    void notifiesOnlyWhereAServiceListens()
    {
        auto notifier = CreateDesktopNotifier();
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // A bus without a notification service: off, and a notification is dropped quietly.
        QVERIFY(!notifier->Available());
        notifier->Notify(QStringLiteral("Gaming Mouse"), QStringLiteral("nobody hears this"));

        FakeNotifications service;
        QDBusConnection desktop = QDBusConnection::connectToBus(address_, QStringLiteral("desktop"));
        QVERIFY(desktop.isConnected());
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QTRY_VERIFY(notifier->Available());

        notifier->Notify(QStringLiteral("Gaming Mouse"), QStringLiteral("Mouse battery low: 19%"));
        QTRY_COMPARE(service.calls.size(), 1);
        QCOMPARE(service.calls[0].app, QStringLiteral("vexmo"));
        QCOMPARE(service.calls[0].summary, QStringLiteral("Gaming Mouse"));
        QCOMPARE(service.calls[0].body, QStringLiteral("Mouse battery low: 19%"));
        QCOMPARE(service.calls[0].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.vexmo.vexmo"));

        // The service goes away: off again.
        desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QTRY_VERIFY(!notifier->Available());
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
