// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Desktop notifications (the freedesktop notification service on the session bus). Where the
// desktop runs no such service, or there is no session bus, nothing is shown and nothing is
// reported: a notification is a courtesy, never an error.

#include <QString>

#include <memory>

namespace vexmo {

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Whether a notification service is running or can be started on demand.
    virtual bool Available() = 0;
    // Shows a notification; returns at once, whatever becomes of it.
    virtual void Notify(const QString& summary, const QString& body) = 0;
};

// The service "org.freedesktop.Notifications" on the session bus.
std::unique_ptr<DesktopNotifier> CreateDesktopNotifier();

} // namespace vexmo
