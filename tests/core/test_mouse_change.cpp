// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/mouse_change.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vexmo;

// Each case gives a raw report, the mask of enabled levels, whether it parses, and the level and
// rate it should yield.
TEST(MouseChange, ReadsOnlyWhatTheReportAndTheMaskAllow)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> report;
        std::uint8_t mask;
        bool parsed;
        std::optional<std::uint8_t> level;
        std::uint8_t rate;
    } cases[] = {
        {"level 2 of three, 500 Hz", {5, 6, 0, 4, 2}, 0b0000'0111, true, 1, 1},
        {"the last enabled level", {5, 6, 0, 8, 3}, 0b1000'0101, true, 2, 0},
        {"a level the mask lacks stays", {5, 6, 0, 2, 4}, 0b0000'0111, true, std::nullopt, 2},
        {"level 0 is no reading", {5, 6, 0, 1, 0}, 0xFF, true, std::nullopt, 3},
        {"no level enabled", {5, 6, 0, 8, 1}, 0, true, std::nullopt, 0},
        {"another report id", {4, 6, 0, 8, 1}, 0xFF, false, std::nullopt, 0},
        {"another kind of report", {5, 7, 0, 8, 1}, 0xFF, false, std::nullopt, 0},
        {"too short to hold the level", {5, 6, 0, 8}, 0xFF, false, std::nullopt, 0},
        {"empty", {}, 0xFF, false, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A level byte n is kept as n - 1 only when mask bit n - 1 is set: 3 with mask 0b1000'0101
        // gives 2, 4 with 0b0000'0111 gives none, and 0 gives none. The rate byte 8, 4, 2 or 1
        // reads as 0, 1, 2 or 3.
        const auto change = ParseMouseChange(c.report, c.mask);
        ASSERT_EQ(change.has_value(), c.parsed);
        if (!change)
            continue;
        EXPECT_EQ(change->Level, c.level);
        EXPECT_EQ(change->Rate, c.rate);

        // The preset values show what ApplyMouseChange overwrites: the level only when one was
        // read, and all three rate bytes, the last two becoming 0.
        ProfileRecord profile;
        profile.CurrentDPILevelValue = 7;
        profile.PollingRateValue = {9, 9, 9};
        ApplyMouseChange(*change, profile);
        EXPECT_EQ(profile.CurrentDPILevelValue, c.level.value_or(7));
        EXPECT_EQ(profile.PollingRateValue, (ByteTriple{c.rate, 0, 0}));
    }
}
