// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/identity_reply.h"

#include "data/dpi_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

using vexmo::ParseIdentityReply;

namespace {

// Builds a 33-byte reply with chosen sensor, battery, charge and show bytes at the offsets
// ParseIdentityReply reads, optionally with the four mark bytes, and checks the decoded status
// field by field. Changing byte 2 or setting byte 3 makes the parser return nothing.
// KnownSensorCodes is checked over every byte value to list, in ascending order, exactly the codes
// SensorIdFromCode decodes, each with the same ID and each accepted by DpiTables::Rebuild.
std::array<uint8_t, 33> Reply(uint8_t sensor, uint8_t battery, uint8_t charging, uint8_t show, bool mark = true)
{
    // Value-initialised, so every byte not set below is zero, including byte 3, which the
    // rejection test later sets.
    std::array<uint8_t, 33> r{};
    r[0] = 0x0C;
    r[2] = 0x20;
    r[6] = 16;
    // With mark false, bytes 8 to 11 stay zero and MarkFound is expected false.
    if (mark) {
        r[8] = 'Q';
        r[9] = '7';
        r[10] = 'J';
        r[11] = '2';
    }
    r[15] = sensor;
    r[18] = battery;
    r[19] = charging;
    r[21] = show;
    return r;
}

} // namespace

TEST(IdentityReply, DecodesStatusFields)
{
    // Each row pairs raw bytes with the expected status; charging 2 turns a battery byte of 40
    // into 100 percent, and sensor byte 0x13 yields no sensor ID.
    struct Case {
        uint8_t sensor, battery, charging, show;
        bool mark;
        std::optional<uint16_t> sensorId;
        uint8_t percent;
        int charge;
    } cases[] = {
        {0x12, 57, 0, 1, true, 0x3212, 57, 0},
        {0x60, 40, 2, 0, true, 0x3360, 100, 2}, // full reads as 100 %
        {0x99, 12, 1, 0, true, 0x3399, 12, 1},
        {0x04, 80, 7, 3, false, 0x3104, 80, 0}, // no mark: sensor and battery still count
        {0x13, 80, 0, 0, true, std::nullopt, 80, 0},
    };
    for (const auto& c : cases) {
        // Every row, including the unmarked and the unknown-sensor one, must still parse.
        const auto status = ParseIdentityReply(Reply(c.sensor, c.battery, c.charging, c.show, c.mark));
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->MarkFound, c.mark);
        EXPECT_EQ(status->ShowBit, c.show != 0);
        EXPECT_EQ(status->SensorId, c.sensorId);
        EXPECT_EQ(status->BatteryPercent, c.percent);
        EXPECT_EQ(status->ChargeState, c.charge);
    }
}

TEST(IdentityReply, IgnoresAnswersToOtherCommands)
{
    auto r = Reply(0x12, 50, 0, 1);
    // Either change makes the whole reply be refused rather than partly decoded.
    r[2] = 0x05;
    EXPECT_FALSE(ParseIdentityReply(r).has_value());
    r = Reply(0x12, 50, 0, 1);
    r[3] = 0x01;
    EXPECT_FALSE(ParseIdentityReply(r).has_value());
}

// vexmoctl names these as the valid --sensor values: each must be a code the reply decodes and
// a sensor the DPI tables serve, or the list would offer a value that is then refused.
TEST(IdentityReply, KnownSensorCodesAreExactlyTheDecodedOnes)
{
    const auto known = vexmo::KnownSensorCodes();
    ASSERT_FALSE(known.empty());
    // Strictly rising codes also rule out duplicates.
    for (size_t i = 1; i < known.size(); ++i)
        EXPECT_LT(known[i - 1].Code, known[i].Code);
    for (int code = 0; code <= 0xFF; ++code) {
        const auto listed = std::find_if(known.begin(), known.end(),
                                         [&](const auto& e) { return e.Code == code; });
        const auto decoded = vexmo::SensorIdFromCode(static_cast<uint8_t>(code));
        // All 256 byte values are walked, so a code decoded but not listed fails just as one
        // listed but not decoded does.
        ASSERT_EQ(decoded.has_value(), listed != known.end()) << code;
        if (!decoded)
            continue;
        EXPECT_EQ(*decoded, listed->SensorId) << code;
        // A fresh DpiTables per code, so each Rebuild result speaks for that code alone.
        vexmo::DpiTables tables;
        EXPECT_TRUE(tables.Rebuild(*decoded)) << code;
    }
}
