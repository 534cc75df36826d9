// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the writer thread's reports go: the command interface preferred at the moment of each
// report, held open while the report is on its way.

#include "device/hid_backend.h"

#include <functional>

namespace vexmo {

class ReportPort {
public:
    virtual ~ReportPort() = default;
    // Runs `work` with the preferred command interface, which nobody may close meanwhile; false,
    // without running it, when none is open.
    virtual bool WithPreferredHandle(const std::function<void(HidDevice&)>& work) = 0;
};

} // namespace vexmo
