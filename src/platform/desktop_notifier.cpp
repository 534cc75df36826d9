// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace vexmo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// A missing or stuck bus must not hold the window up for long.
constexpr int kBusTimeoutMs = 1000;

// Holds no state. Each call fetches the session bus again, so a bus that appears later is picked
// up.
class FreedesktopNotifier final : public DesktopNotifier {
public:
    bool Available() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        const QString busName = QStringLiteral("org.freedesktop.DBus");
        const QString busPath = QStringLiteral("/org/freedesktop/DBus");
        // Asks the bus daemon whether any connection owns kService. The call blocks for at most
        // kBusTimeoutMs.
        QDBusMessage owner = QDBusMessage::createMethodCall(busName, busPath, busName, QStringLiteral("NameHasOwner"));
        owner << kService;
        const QDBusMessage hasOwner = bus.call(owner, QDBus::Block, kBusTimeoutMs);
        // An error reply, a timeout or a reply without arguments falls through to the activatable
        // check instead of giving false.
        if (hasOwner.type() == QDBusMessage::ReplyMessage && !hasOwner.arguments().isEmpty() &&
            hasOwner.arguments().constFirst().toBool())
            return true;
        // A service the bus starts on the first call counts too.
        const QDBusMessage activatable = bus.call(
            QDBusMessage::createMethodCall(busName, busPath, busName, QStringLiteral("ListActivatableNames")),
            QDBus::Block, kBusTimeoutMs);
        // This is the second blocking call, so Available can take up to twice kBusTimeoutMs when
        // the bus is stuck.
        return activatable.type() == QDBusMessage::ReplyMessage && !activatable.arguments().isEmpty() &&
               activatable.arguments().constFirst().toStringList().contains(kService);
    }

    void Notify(const QString& summary, const QString& body) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus the notification is dropped silently.
        if (!bus.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.vexmo.vexmo"));
        // The notification spec types urgency as a byte, hence uchar. The value 1 is normal
        // urgency.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
        // The argument order follows the spec's Notify signature: application name, replaces-id 0
        // (a new notification), icon, summary, body, no actions, hints, and expire timeout -1 (the
        // server's default).
        call << QStringLiteral("vexmo") << 0u << QStringLiteral("vexmo") << summary << body << QStringList() << hints
             << -1;
        // Asynchronous and unwatched: the answer, or the error of a missing service, is dropped.
        bus.asyncCall(call, kBusTimeoutMs);
    }
};

} // namespace

std::unique_ptr<DesktopNotifier> CreateDesktopNotifier()
{
    // Always the freedesktop implementation; callers learn whether it can work through Available.
    return std::make_unique<FreedesktopNotifier>();
}

} // namespace vexmo
