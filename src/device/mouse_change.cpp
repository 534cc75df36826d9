// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/mouse_change.h"

#include "device/device_ids.h"

#include <bit>

namespace vexmo {

std::optional<MouseChange> ParseMouseChange(std::span<const std::uint8_t> report, std::uint8_t dpiMask)
{
    // Byte 4 is read, so shorter reports are rejected, and so are reports with another id or kind.
    if (report.size() < 5 || report[0] != InputReportId || report[1] != MouseChangeReportKind)
        return std::nullopt;
    MouseChange change;
    const int level = report[4];
    // The report counts only enabled levels. For example, mask 0b1011 enables three, so levels
    // 1..3 are accepted and 3 becomes index 2; 0 or 4 leaves Level empty.
    if (level >= 1 && level <= std::popcount(dpiMask))
        change.Level = static_cast<std::uint8_t>(level - 1);
    const std::uint8_t interval = report[3];
    change.Rate = interval == 8 ? 0 : interval == 4 ? 1 : interval == 2 ? 2 : 3;
    return change;
}

void ApplyMouseChange(const MouseChange& change, ProfileRecord& profile)
{
    if (change.Level)
        profile.CurrentDPILevelValue = *change.Level;
    // The whole three-byte value is replaced, so its last two bytes always become zero.
    profile.PollingRateValue = {change.Rate, 0, 0};
}

} // namespace vexmo
