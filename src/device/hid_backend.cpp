// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/hid_backend.h"

namespace vexmo {

// Every enumerated path is listed without ids, so a caller cannot pass over any interface
// unopened.
std::vector<HidListedInterface> HidBackend::ListInterfaces()
{
    std::vector<HidListedInterface> listed;
    for (std::string& path : EnumerateInterfaces())
        listed.push_back({std::move(path), std::nullopt});
    return listed;
}

} // namespace vexmo
