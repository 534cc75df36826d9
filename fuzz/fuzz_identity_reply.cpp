// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse's answer to the identity and status query, as anything posing as the mouse may send
// it: no read outside the 33 bytes, and what is accepted stays within its ranges.

#include "device/identity_reply.h"

#include <algorithm>
#include <array>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexmo;
    std::array<uint8_t, 33> reply{};
    std::copy_n(data, std::min(size, reply.size()), reply.begin());
    const auto status = ParseIdentityReply(reply);
    if (!status)
        return 0;
    if (status->ChargeState < 0 || status->ChargeState > 2)
        std::abort();
    if (status->ChargeState == 2 && status->BatteryPercent != 100)
        std::abort();
    if (status->SensorId != SensorIdFromCode(status->SensorCode))
        std::abort();
    return 0;
}
