// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse's own change report, as anything posing as the mouse may send it, over a profile
// with any DPI mask and steps: no read outside the report or the profile, and the level the
// window and the on-screen display then show is one the mask enables.
//
// Input: the DPI mask, the sensor's table to use (odd: the high-resolution one), eight steps of
// two bytes, then the report as read from the device (any length).

#include "data/dpi_tables.h"
#include "data/profile_record.h"
#include "device/mouse_change.h"

#include <bit>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexmo;
    constexpr size_t kHead = 2 + 2 * kDpiLevelCount;
    if (size < kHead)
        return 0;
    static DpiTables tables;
    tables.Rebuild((data[1] & 1) != 0 ? 0x3360 : 0x3212);
    ProfileRecord profile;
    profile.DPIOffOnFlagValue = data[0];
    for (int i = 0; i < kDpiLevelCount; ++i)
        profile.XYSettingValue[size_t(i)] = uint16_t(data[2 + 2 * i] | data[3 + 2 * i] << 8);

    const auto change = ParseMouseChange(std::span(data + kHead, size - kHead), profile.DPIOffOnFlagValue);
    if (!change)
        return 0;
    if (change->Rate > 3)
        std::abort();
    const uint8_t before = profile.CurrentDPILevelValue;
    ApplyMouseChange(*change, profile);
    if (!change->Level) {
        if (profile.CurrentDPILevelValue != before)
            std::abort();
        return 0;
    }
    if (*change->Level >= std::popcount(profile.DPIOffOnFlagValue))
        std::abort();
    // What the on-screen display shows for the level.
    const int level = AbsoluteLevel(profile.DPIOffOnFlagValue, profile.CurrentDPILevelValue);
    if (level < 0 || level >= kDpiLevelCount || ((profile.DPIOffOnFlagValue >> level) & 1) == 0)
        std::abort();
    const int dpi = tables.StepToDpi(profile.XYSettingValue[size_t(level)]);
    if (dpi < 50 || dpi > 50 * 0xFFFF)
        std::abort();
    return 0;
}
