// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/device_services.h"

#include "device/device_ids.h"
#include "platform/base/hid_sim_backend.h"
#include "platform/base/hidraw_backend.h"
#include "platform/base/mouse_access.h"
#include "platform/base/sim_wire.h"
#include "platform/udev_monitor.h"

#include <QSocketNotifier>

#include <cstdio>
#include <mutex>
#include <set>

namespace vexmo {

namespace {

// The vendor must match, together with either the cable or the receiver product ID.
bool IsMouse(const HidAttributes& ids)
{
    return ids.VendorID == MouseIdentity.VendorID &&
           (ids.ProductID == MouseIdentity.CableProductID ||
            ids.ProductID == MouseIdentity.ReceiverProductID);
}

// Says on standard error when an interface listed as the mouse's may not be opened by this user,
// so that a start without the udev rule does not look like a start without a mouse. Said once,
// and again only after the mouse could be opened in between.
class AccessNoticeBackend final : public HidBackend {
public:
    // Takes ownership of inner, to which every call is forwarded.
    explicit AccessNoticeBackend(std::unique_ptr<HidBackend> inner) : inner_(std::move(inner)) {}

    std::vector<std::string> EnumerateInterfaces() override
    {
        return inner_->EnumerateInterfaces();
    }

    std::vector<HidListedInterface> ListInterfaces() override
    {
        // Each listing replaces mousePaths_. Entries without Ids never count. Open checks against
        // the most recent listing, so opening a path before any listing prints nothing.
        std::vector<HidListedInterface> listed = inner_->ListInterfaces();
        // Taken only after the inner listing returns, so the lock is not held while interfaces are
        // enumerated.
        std::lock_guard lock(mutex_);
        mousePaths_.clear();
        for (const HidListedInterface& entry : listed)
            if (entry.Ids && IsMouse(*entry.Ids))
                mousePaths_.insert(entry.Path);
        return listed;
    }

    std::unique_ptr<HidDevice> Open(const std::string& path, HidOpenError* error = nullptr) override
    {
        HidOpenError why = HidOpenError::None;
        // The backend passes its own variable so it can see the reason even when the caller passed
        // no error pointer.
        std::unique_ptr<HidDevice> device = inner_->Open(path, &why);
        if (error)
            *error = why;
        std::lock_guard lock(mutex_);
        // Failures on interfaces that are not the mouse stay silent.
        if (mousePaths_.count(path)) {
            // A successful open re-arms the notice, so losing access again later prints it once
            // more.
            if (device)
                told_ = false;
            else if (why == HidOpenError::AccessDenied && !told_) {
                told_ = true;
                // MouseRuleInstalled chooses which text is printed.
                std::fprintf(stderr, "vexmo: %s\n", MouseAccessDeniedText(MouseRuleInstalled()).c_str());
            }
        }
        return device;
    }

private:
    std::unique_ptr<HidBackend> inner_;
    std::mutex mutex_;
    std::set<std::string> mousePaths_;
    bool told_ = false;
};

// The simulator's event connection as hot-plug notifications.
class SimHotplug final : public HotplugSource {
public:
    // If Connect fails, no notifier is created and this source never emits anything.
    explicit SimHotplug(const std::string& socketPath)
    {
        if (!watch_.Connect(socketPath))
            return;
        // Parented to this object, so it is deleted with it. Read readiness on the socket drives
        // Drain.
        notifier_ = new QSocketNotifier(watch_.Fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
    }

private:
    void Drain()
    {
        bool ended = false;
        // Signals are emitted in the order the events arrived, one per event.
        for (const SimDeviceEvent& event : watch_.Drain(&ended)) {
            if (event.arrival)
                emit deviceArrived();
            else
                emit deviceRemoved();
        }
        if (ended) {
            // The simulator has gone, and the mouse with it.
            notifier_->setEnabled(false);
            // This removal is sent even if the drained events already included one.
            emit deviceRemoved();
        }
    }

    SimWatch watch_;
    QSocketNotifier* notifier_ = nullptr;
};

class UdevHotplug final : public HotplugSource {
public:
    UdevHotplug()
    {
        // Parented to this object; both signals are forwarded unchanged.
        auto* monitor = new UdevMonitor(this);
        connect(monitor, &UdevMonitor::deviceArrived, this, &HotplugSource::deviceArrived);
        connect(monitor, &UdevMonitor::deviceRemoved, this, &HotplugSource::deviceRemoved);
    }
};

} // namespace

DeviceServices CreateDeviceServices()
{
    DeviceServices services;
    // A non-empty socket path selects the simulator.
    const std::string simSocket = SimSocketPathFromEnv();
    if (!simSocket.empty()) {
        // Both branches wrap the backend in AccessNoticeBackend, so the access notice works with
        // the simulator too.
        services.Backend =
            std::make_unique<AccessNoticeBackend>(std::make_unique<SimSocketBackend>(simSocket));
        services.Hotplug = std::make_unique<SimHotplug>(simSocket);
        services.Simulated = true;
    } else {
        services.Backend = std::make_unique<AccessNoticeBackend>(std::make_unique<HidrawBackend>());
        // Simulated keeps its default of false here.
        services.Hotplug = std::make_unique<UdevHotplug>();
    }
    return services;
}

} // namespace vexmo
