// SPDX-License-Identifier: GPL-2.0-or-later
#include "device_session.h"

#include "platform/base/hid_sim_backend.h"
#include "platform/base/hidraw_backend.h"
#include "platform/base/mouse_access.h"
#include "platform/base/sim_wire.h"
#include "platform/base/system_clock.h"

#include <limits>

namespace vexmo::ctl {

DeviceSession::DeviceSession() : clock_(std::make_unique<SystemClock>())
{
    const std::string sim = SimSocketPathFromEnv();
    if (!sim.empty()) {
        backend_ = std::make_unique<SimSocketBackend>(sim);
        simulated_ = true;
    } else {
        backend_ = std::make_unique<HidrawBackend>();
    }
    // Work is run where it is handed over. A command-line run has no window to show the mouse's
    // own changes in: the link has no handler for them, so they are dropped.
    const UiPost runHere = [](std::function<void()> work) { work(); };
    link_ = std::make_unique<DeviceLink>(*backend_, *clock_, runHere);
    writer_ = std::make_unique<ReportWriter>(*link_, *clock_, runHere);
    link_->Hooks.QueueCommandReport = [this](const Report& report) {
        writer_->Queue({report, BlockWrittenBy(report)});
    };
}

void DeviceSession::Flush()
{
    // However long the queue, it ends: every report either goes or fails.
    writer_->Finish(std::numeric_limits<unsigned>::max());
}

bool DeviceSession::Open(std::string& error)
{
    link_->RescanDevices();
    if (link_->PreferredHandle())
        return true;
    error = link_->MouseAccessDenied() ? MouseAccessDeniedText(MouseRuleInstalled())
                                       : "no mouse found (neither its cable nor its receiver)";
    return false;
}

std::string DeviceSession::Route()
{
    if (link_->CableLink.FeatureHandle)
        return "cable";
    if (link_->ReceiverLink.FeatureHandle)
        return "receiver";
    return "none";
}

} // namespace vexmo::ctl
