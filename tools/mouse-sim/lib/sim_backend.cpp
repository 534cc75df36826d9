// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim_backend.h"

namespace vexmo {

namespace {

// Wraps one SimMouse handle as a HidDevice. Every call forwards with that handle, and the
// destructor closes it, so the SimMouse must still exist when the device is destroyed.
class SimHidDevice : public HidDevice {
public:
    SimHidDevice(SimMouse& mouse, SimMouse::Handle handle) : mouse_(mouse), handle_(handle) {}
    ~SimHidDevice() override { mouse_.Close(handle_); }

    bool GetAttributes(HidAttributes& out) override { return mouse_.GetAttributes(handle_, out); }
    bool GetCaps(HidCaps& out) override { return mouse_.GetCaps(handle_, out); }
    bool SetFeature(const uint8_t* data, size_t len) override
    {
        return mouse_.SetFeature(handle_, data, len);
    }
    bool GetFeature(uint8_t* data, size_t len) override
    {
        return mouse_.GetFeature(handle_, data, len);
    }
    bool Read(uint8_t* data, size_t len) override
    {
        // A delivered report is the only success. Both a timeout and a failure surface as false,
        // so callers cannot tell them apart.
        return mouse_.Read(handle_, data, len) == SimMouse::ReadResult::Report;
    }
    void CancelRead() override { mouse_.CancelRead(handle_); }

private:
    SimMouse& mouse_;
    SimMouse::Handle handle_;
};

} // namespace

std::vector<std::string> SimHidBackend::EnumerateInterfaces()
{
    std::vector<std::string> paths;
    for (auto& i : mouse_.Interfaces())
        paths.push_back(i.path);
    return paths;
}

std::vector<HidListedInterface> SimHidBackend::ListInterfaces()
{
    std::vector<HidListedInterface> listed;
    for (auto& i : mouse_.Interfaces())
        listed.push_back({i.path, i.attributes});
    return listed;
}

// SimMouse returns handle 0 for every failure. The denied flag separates a refused permission from
// a path that is missing, not openable or on an unplugged link. The error is written before the
// null return, so it is set on success as well.
std::unique_ptr<HidDevice> SimHidBackend::Open(const std::string& path, HidOpenError* error)
{
    bool denied = false;
    SimMouse::Handle handle = mouse_.Open(path, &denied);
    if (error)
        *error = handle ? HidOpenError::None
                        : denied ? HidOpenError::AccessDenied : HidOpenError::Failed;
    if (!handle)
        return nullptr;
    return std::make_unique<SimHidDevice>(mouse_, handle);
}

} // namespace vexmo
