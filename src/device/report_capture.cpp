// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/report_capture.h"

#include <algorithm>
#include <string>

namespace vexmo {

namespace {

// The only path EnumerateInterfaces lists and the only one Open accepts.
constexpr const char* CapturePath = "capture:feature";

} // namespace

void ManualClock::SleepMs(unsigned ms)
{
    std::lock_guard lock(mutex_);
    // Sleeping only moves the count forward, so a paced apply finishes at once; the lock lets
    // NowMs run from another thread.
    now_ += ms;
}

std::uint64_t ManualClock::NowMs()
{
    std::lock_guard lock(mutex_);
    return now_;
}

// One command interface that keeps what it is sent; the mouse's identity so that it could be
// found by a rescan as well.
class CapturingLink::Backend : public HidBackend {
public:
    explicit Backend(Clock& clock) : clock_(clock) {}

    std::vector<std::string> EnumerateInterfaces() override { return {CapturePath}; }
    std::unique_ptr<HidDevice> Open(const std::string& path, HidOpenError* error = nullptr) override
    {
        // Filled in whenever the caller asks, even for a path that then yields no device.
        if (error)
            *error = path == CapturePath ? HidOpenError::None : HidOpenError::Failed;
        if (path != CapturePath)
            return nullptr;
        // Each open gives a new device that refers back to this backend, so the backend must
        // outlive every handle.
        return std::make_unique<Device>(*this);
    }

    std::vector<CapturedReport> Reports() const
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        reports_.clear();
    }

private:
    class Device : public HidDevice {
    public:
        explicit Device(Backend& owner) : owner_(owner) {}
        bool GetAttributes(HidAttributes& out) override
        {
            // The same vendor and cable product id as the mouse, so identity matching treats this
            // interface as the mouse.
            out = {MouseIdentity.VendorID, MouseIdentity.CableProductID, 0};
            return true;
        }
        bool GetCaps(HidCaps& out) override
        {
            out = {};
            out.FeatureReportByteLength = MouseIdentity.FeatureReportByteLength;
            return true;
        }
        bool SetFeature(const uint8_t* data, size_t len) override
        {
            CapturedReport captured;
            captured.ms = owner_.clock_.NowMs();
            // Longer writes are cut to the report size, and shorter ones leave the rest of the
            // kept report zero.
            std::copy_n(data, std::min(len, captured.report.size()), captured.report.begin());
            // The time is read before the lock and only the append is guarded, so Reports can copy
            // while another thread writes.
            std::lock_guard lock(owner_.mutex_);
            owner_.reports_.push_back(captured);
            return true;
        }
        // Nothing answers: there is no mouse.
        bool GetFeature(uint8_t*, size_t) override { return false; }
        bool Read(uint8_t*, size_t) override { return false; }
        void CancelRead() override {}

    private:
        Backend& owner_;
    };

    Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<CapturedReport> reports_;
};

// clock_ is declared before backend_ and so is built first, which lets the backend keep a
// reference to it.
CapturingLink::CapturingLink(std::uint8_t firstSequence, bool connected)
    : backend_(std::make_unique<Backend>(clock_))
{
    link_ = std::make_unique<DeviceLink>(*backend_, clock_,
                                         [](std::function<void()> work) { work(); });
    link_->SequenceNumber = firstSequence;
    if (connected) {
        link_->CableLink.FeaturePresent = 1;
        link_->CableLink.FeaturePath = CapturePath;
        // The handle is opened directly, not found by a scan; when not connected, the link is left
        // with no handle at all.
        link_->CableLink.FeatureHandle = backend_->Open(CapturePath);
        link_->Connected = 1;
    }
}

// Members go in reverse order: the link (and its handle) before the backend.
CapturingLink::~CapturingLink() = default;

// A copy taken under the backend's lock, so later writes do not change it.
std::vector<CapturedReport> CapturingLink::Reports() const { return backend_->Reports(); }

void CapturingLink::ClearReports() { backend_->Clear(); }

} // namespace vexmo
