// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The mouse's own change of DPI level or report rate: after a button on the mouse changed one,
// the mouse says so in an input report (InputReportId, kind MouseChangeReportKind) that carries
// the rate's interval in byte 3 and the active level, counted from 1 among the enabled levels,
// in byte 4.

#include "data/profile_record.h"

#include <cstdint>
#include <optional>
#include <span>

namespace vexmo {

struct MouseChange {
    // The active level among the enabled ones, from 0. Empty when the report names a level the
    // profile's mask does not enable (or level 0): that is no reading, and the level stays.
    std::optional<std::uint8_t> Level;
    // The rate index the interval byte stands for: 8, 4 and 2 give 0, 1 and 2; anything else 3.
    std::uint8_t Rate = 0;
};

// Empty for a report that is not a mouse change or is too short to hold one; `dpiMask` is the
// profile's DPIOffOnFlagValue.
std::optional<MouseChange> ParseMouseChange(std::span<const std::uint8_t> report, std::uint8_t dpiMask);

// Takes the change into the profile: its active level (when the change has one) and its rate.
void ApplyMouseChange(const MouseChange& change, ProfileRecord& profile);

} // namespace vexmo
