// SPDX-License-Identifier: GPL-2.0-or-later
#include "device_session.h"

#include "platform/base/hid_sim_backend.h"
#include "platform/base/hidraw_backend.h"
#include "platform/base/mouse_access.h"
#include "platform/base/sim_wire.h"
#include "platform/base/system_clock.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace vexmo::ctl {

namespace {

constexpr int kSimConnectMs = 3000;

// The path as a shell takes it back, for a command the user may copy.
std::string ShellWord(const std::string& text)
{
    const bool plain = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789/._-+,:=@%") == std::string::npos;
    if (plain)
        return text;
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What keeps the simulator at `path` from answering, in the user's terms rather than the
// socket call's: a missing file, a file that is no socket, or a socket left by a simulator that
// has ended.
std::string SimNotReachableText(const std::string& path, const std::string& connectError)
{
    std::string cause;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        cause = errno == ENOENT ? "there is no such socket" : std::string("it cannot be looked at (") + std::strerror(errno) + ")";
    else if (!S_ISSOCK(st.st_mode))
        cause = "that is not a socket";
    else
        cause = "nothing listens on that socket (" + connectError + ")";
    return "the simulated mouse is not reachable: VEXMO_MOUSE_SIM names " + path + ", and " + cause +
           ". Start one with: vexmo-mouse-sim serve --socket " + ShellWord(path) +
           " (or unset VEXMO_MOUSE_SIM for the real mouse)";
}

} // namespace

DeviceSession::DeviceSession() : clock_(std::make_unique<SystemClock>())
{
    simPath_ = SimSocketPathFromEnv();
    if (!simPath_.empty()) {
        backend_ = std::make_unique<SimSocketBackend>(simPath_);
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
    // A simulator that is not there would look like a mouse that is not plugged in; the user
    // who set VEXMO_MOUSE_SIM needs to hear that the simulator is missing, not the mouse.
    if (simulated_) {
        SimLineSocket probe;
        std::string why;
        bool refused = false;
        if (!probe.Connect(simPath_, kSimConnectMs, &why, &refused)) {
            error = refused ? why : SimNotReachableText(simPath_, why);
            return false;
        }
    }
    link_->RescanDevices();
    if (link_->PreferredHandle())
        return true;
    if (link_->MouseAccessDenied())
        error = MouseAccessDeniedText(MouseRuleInstalled());
    else if (simulated_)
        error = "no mouse found: the simulated mouse at " + simPath_ + " has neither its cable nor its receiver plugged";
    else
        error = "no mouse found (neither its cable nor its receiver)";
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
