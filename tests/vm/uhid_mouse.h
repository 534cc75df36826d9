// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A HID device made through the kernel's /dev/uhid, so that the hidraw path meets the kernel's
// own hid and hidraw drivers. With the mouse's ids it answers feature reports the way the
// simulated mouse does (the same model), keeps every SET_FEATURE it gets in order, and forwards
// the input reports the mouse's buttons send. Any other device (a decoy) fails every request.

#include "sim_mouse.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vexmo::vmtest {

struct UhidIdentity {
    std::string name;
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t version = 0;
    std::vector<uint8_t> descriptor;
};

// What the device does with a GET_FEATURE request.
enum class GetFeatureMode {
    Answer,
    Ignore, // never answers: the kernel gives up after its own timeout (5 s)
    Remove, // removes the device while the request waits
};

struct UhidOptions {
    GetFeatureMode getFeature = GetFeatureMode::Answer;
    // Removes the device right after answering this many SET_FEATUREs; 0: never.
    unsigned removeAfterWrites = 0;
    // Called with every SET_FEATURE the device answered, on the device's thread.
    std::function<void(uint64_t ms, const std::vector<uint8_t>& report)> onWrite;
};

struct FeatureWrite {
    uint64_t ms = 0; // CLOCK_MONOTONIC, when the device got it
    std::vector<uint8_t> report;
};

// Milliseconds of CLOCK_MONOTONIC, the clock every time in the kernel test is taken on.
uint64_t MonotonicMs();

class UhidMouse {
public:
    // The mouse (cable or receiver) with its real report descriptor.
    static UhidIdentity MouseIdentity(SimLink link);

    // Creates the device; null with a message when /dev/uhid refuses it. The kernel makes the
    // hidraw node afterwards, once a driver took the device (see WaitForNode).
    static std::unique_ptr<UhidMouse> Create(const UhidIdentity& identity, UhidOptions options,
                                             std::string& error);
    ~UhidMouse();
    UhidMouse(const UhidMouse&) = delete;
    UhidMouse& operator=(const UhidMouse&) = delete;

    // The hidraw node the kernel made for this device ("/dev/hidrawN"), waiting up to timeoutMs;
    // none when there is none by then (a descriptor the kernel refused gets no node).
    std::optional<std::string> WaitForNode(int timeoutMs) const;

    // The mouse's DPI button, through the simulated mouse's model: input report 5 goes out on
    // the notification collection, preceded by a pointer report that belongs to another one.
    bool PressDpiButton(uint8_t level);
    // A raw input report (byte 0 is the report ID).
    bool SendInput(const std::vector<uint8_t>& report);

    // Unplugs the device; every handle of it fails from now on. Idempotent.
    void Remove();
    bool Removed() const { return removed_.load(); }

    std::vector<FeatureWrite> Writes() const;
    // GET_FEATURE requests seen so far (answered or not).
    unsigned GetRequests() const { return getRequests_.load(); }

private:
    UhidMouse(int fd, int wake, UhidIdentity identity, UhidOptions options);
    void Loop();
    void OnSetReport(uint32_t id, uint8_t rtype, const uint8_t* data, size_t size);
    void OnGetReport(uint32_t id, uint8_t rnum, uint8_t rtype);
    bool WriteEvent(const void* event, size_t size);

    const int fd_;
    const int wake_;
    const UhidIdentity identity_;
    const UhidOptions options_;
    const std::string uniq_;
    std::optional<SimLink> link_;
    std::unique_ptr<SimMouse> model_;
    SimMouse::Handle command_ = 0;
    SimMouse::Handle notification_ = 0;

    std::mutex writeMutex_;
    mutable std::mutex logMutex_;
    std::vector<FeatureWrite> writes_;
    std::atomic<unsigned> getRequests_{0};
    std::atomic<bool> removed_{false};
    std::thread thread_;
};

} // namespace vexmo::vmtest
