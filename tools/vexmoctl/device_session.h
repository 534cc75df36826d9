// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The mouse as vexmoctl reaches it: hidraw, or the simulated mouse when VEXMO_MOUSE_SIM is set.

#include "device/clock.h"
#include "device/device_link.h"
#include "device/hid_backend.h"
#include "device/report_writer.h"

#include <memory>
#include <string>

namespace vexmo::ctl {

class DeviceSession {
public:
    DeviceSession();
    // True when a command interface of the mouse was found and opened. Otherwise `error`
    // says why: no mouse at all, a mouse this user may not open, or a simulator named by
    // VEXMO_MOUSE_SIM that cannot be reached or is refused.
    bool Open(std::string& error);
    DeviceLink& Link() { return *link_; }
    // Every report goes through the writer, paced as the program paces it. The tool has no UI
    // thread: what the writer hands over runs on the writer's own thread, while the tool waits
    // for the outcome.
    ReportWriter& Writer() { return *writer_; }
    // Waits until everything queued has reached the mouse (or failed to).
    void Flush();
    // "cable", "receiver" or "none": where commands go.
    std::string Route();
    bool Simulated() const { return simulated_; }

private:
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<HidBackend> backend_;
    std::unique_ptr<DeviceLink> link_;
    std::unique_ptr<ReportWriter> writer_; // after the link: it stops before the link closes
    bool simulated_ = false;
    std::string simPath_; // VEXMO_MOUSE_SIM, when simulated_
};

} // namespace vexmo::ctl
