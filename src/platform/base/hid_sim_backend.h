// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// HID backend and device events of vexmo-mouse-sim, reached through its Unix socket. Used
// instead of hidraw and udev when VEXMO_MOUSE_SIM names the socket.

#include "device/hid_backend.h"
#include "platform/base/sim_wire.h"

#include <atomic>
#include <mutex>
#include <string>

namespace vexmo {

// Every call makes or uses its own connection, so a blocked Read holds up nothing else. A
// simulator that is gone, run by another user (said on standard error), or does not answer
// within timeoutMs makes calls fail; only Read waits without limit, until a report, an unplug,
// CancelRead or the end of the connection. A line longer than kSimMaxLine, or a reply that
// misses the limit, ends the connection it came on.
class SimSocketBackend : public HidBackend {
public:
    explicit SimSocketBackend(std::string socketPath, int timeoutMs = 3000);
    std::vector<std::string> EnumerateInterfaces() override;
    // With every interface's ids, as a system lists them.
    std::vector<HidListedInterface> ListInterfaces() override;
    std::unique_ptr<HidDevice> Open(const std::string& path,
                                    HidOpenError* error = nullptr) override;

private:
    std::string socketPath_;
    int timeoutMs_;
};

struct SimDeviceEvent {
    bool arrival = true;   // false: removal
    std::string path;
};

// The simulator's arrival and removal events. Either block in Next, or poll Fd() for reading
// and then take what came with Drain.
class SimWatch {
public:
    SimWatch() = default;
    bool Connect(const std::string& socketPath, int timeoutMs = 3000, std::string* error = nullptr);
    bool IsOpen() const { return socket_.IsOpen(); }
    int Fd() const { return socket_.Fd(); }
    // Waits for the next event (timeoutMs < 0: without limit). False on timeout, when the
    // connection has ended, or after Interrupt.
    bool Next(SimDeviceEvent& event, int timeoutMs = -1);
    // The events that have arrived, without waiting, taking at most about kSimMaxLine bytes
    // from the socket (what is left keeps Fd() readable). *ended is set when the simulator has
    // gone or sent a line too long; the watch is then closed.
    std::vector<SimDeviceEvent> Drain(bool* ended = nullptr);
    // Makes a blocked Next return false; safe from any thread.
    void Interrupt() { socket_.Shutdown(); }
    void Close() { socket_.Close(); }

private:
    static bool Parse(const std::string& line, SimDeviceEvent& event);
    SimLineSocket socket_;
};

} // namespace vexmo
