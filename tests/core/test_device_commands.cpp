// SPDX-License-Identifier: GPL-2.0-or-later
// Setting blocks as the mouse receives them, and the writers that send only what changed.

#include "device/command_encoding.h"
#include "device/report_capture.h"
#include "device/report_writer.h"
#include "device/setting_commands.h"

#include "command_test_util.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// Each int is narrowed to a byte, so brace lists can be compared with encoded blocks.
std::vector<uint8_t> Bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> bytes;
    for (int b : list)
        bytes.push_back(static_cast<uint8_t>(b));
    return bytes;
}

// Turns a fixed-size encoded block into a vector, so it compares against the list form.
template <std::size_t N> std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& a)
{
    return std::vector<uint8_t>(a.begin(), a.end());
}

// ---- encodings ----------------------------------------------------------------------------------

TEST(CommandEncoding, KeyBlockSendsKeySlotFourAsDeviceSlotThree)
{
    // Each slot gets a first byte of 0x10 * (slot + 1), so the order of slots in the block shows.
    // The expected block sends slot 4 (0x50) before slot 3 (0x40).
    auto profile = DefaultProfile();
    for (int s = 0; s < kKeySlotCount; ++s)
        profile->KeySlots[s].KeyValue = {uint8_t(0x10 * (s + 1)), uint8_t(s), uint8_t(0xA0 + s)};

    EXPECT_EQ(Bytes(EncodeKeyBlock(*profile)),
              Bytes({0x0C, 0x71, 0x10, 0, 0xA0, 0x20, 1, 0xA1, 0x30, 2, 0xA2, //
                     0x50, 4, 0xA4, 0x40, 3, 0xA3, 0x60, 5, 0xA5}));
    // Only device slots 3 and 4 are swapped; every other slot maps to itself.
    for (int slot : {0, 1, 2, 5})
        EXPECT_EQ(KeySlotOfDeviceSlot(slot), slot);
    EXPECT_EQ(KeySlotOfDeviceSlot(3), 4);
    EXPECT_EQ(KeySlotOfDeviceSlot(4), 3);
}

TEST(CommandEncoding, DpiBlockCountsEnabledLevelsAndSendsCodesOfTheFirstSix)
{
    struct Case {
        // byte0, as these cases show: the high nibble is level + 1 and the low nibble is the count
        // of set flag bits. For example 0x3F at level 1 gives 0x20 | 6 = 0x26, and 0x81 at level 2
        // gives 0x30 | 2 = 0x32.
        uint8_t flags, level, byte0;
    } cases[] = {
        {0x3F, 1, 0x26}, // the defaults
        {0xFF, 0, 0x18},
        {0x00, 7, 0x80},
        {0x81, 2, 0x32},
    };
    DpiTables tables;
    ASSERT_TRUE(tables.Rebuild(0x3395)); // code = step, wider than a byte
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " level " << int(c.level));
        auto profile = DefaultProfile();
        profile->DPIOffOnFlagValue = c.flags;
        profile->CurrentDPILevelValue = c.level;
        profile->XYSettingValue = {7, 300, 15, 31, 99, 519, 400, 401};
        // Only the first six XY values go out, each as a 16-bit little-endian code: 300 is 0x2C, 1
        // and 519 is 0x07, 2. They are followed by four zero bytes.
        EXPECT_EQ(Bytes(EncodeDpiBlock(*profile, tables)),
                  Bytes({c.byte0, c.flags, 7, 0, 0x2C, 1, 15, 0, 31, 0, 99, 0, 0x07, 2, //
                         0, 0, 0, 0}));
    }
    // The codes are those of the sensor's table: one above the step for 0x3212.
    auto profile = DefaultProfile();
    // With the default table each code is one above its value: 6 becomes 7, 41 becomes 42.
    profile->XYSettingValue = {6, 10, 14, 22, 25, 41, 12, 12};
    const DpiBlock block = EncodeDpiBlock(*profile, DpiTables{});
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 2, block.begin() + 14),
              Bytes({7, 0, 11, 0, 15, 0, 23, 0, 26, 0, 42, 0}));
}

TEST(CommandEncoding, ColoursGoRedGreenBlue)
{
    auto profile = DefaultProfile();
    // Eight levels of three bytes each; each level gets its own values so a swap would show.
    for (int i = 0; i < kDpiLevelCount; ++i)
        profile->DPILevelIndicationValuer[i] = MakeColour(uint8_t(i), uint8_t(0x10 + i), uint8_t(0x20 + i));
    profile->DPILevelIndicationValuer[7] = 0xFF123456; // the unused top byte is not sent
    std::vector<uint8_t> expected;
    for (int i = 0; i < 7; ++i)
        expected.insert(expected.end(), {uint8_t(i), uint8_t(0x10 + i), uint8_t(0x20 + i)});
    // 0xFF123456 goes out as 56 34 12: the low byte comes first, as red, and the top byte is
    // dropped.
    expected.insert(expected.end(), {0x56, 0x34, 0x12});
    EXPECT_EQ(Bytes(EncodeColourBlock(*profile)), expected);
}

TEST(CommandEncoding, SingleByteSettings)
{
    auto profile = DefaultProfile();
    // Choices 0..3 give intervals 8, 4, 2 and 1. Any other choice, such as 200, also gives 1.
    for (auto [choice, interval] : {std::pair{0, 8}, {1, 4}, {2, 2}, {3, 1}, {200, 1}}) {
        profile->PollingRateValue[0] = uint8_t(choice);
        EXPECT_EQ(EncodePollingByte(*profile), interval) << "choice " << choice;
    }
    // Only the text "1" gives 1. Every other text, including empty or non-numeric, gives 2.
    for (auto [height, sent] : {std::pair{u"0", 2}, {u"1", 1}, {u"2", 2}, {u"", 2}, {u"x", 2}}) {
        profile->TextSettings[kTextLiftDetectionHeight].value = height;
        EXPECT_EQ(EncodeLiftOffByte(*profile), sent);
    }
    // Decimal texts cut to a byte; what is not a number is 0.
    for (auto [text, value] : {std::pair{u"12", 12}, {u"300", 44}, {u"abc", 0}, {u"7ms", 7}}) {
        // Leading digits are read and the value kept mod 256: "300" gives 300 - 256 = 44, and
        // "7ms" gives 7.
        profile->TextSettings[kTextKeyDebounce].value = text;
        EXPECT_EQ(EncodeDebounceByte(*profile), value);
    }
    SetPowerDownTime(*profile, 9);
    SetTextSettingValue(*profile, kTextMoveLightingOnOffMode, 1);
    // The pair is the power-down time followed by the move-lighting mode.
    EXPECT_EQ(Bytes(EncodePowerPair(*profile)), Bytes({9, 1}));
    SetMotionWakeup(*profile, 0);
    EXPECT_EQ(EncodeWakeupByte(*profile), 0);
    SetMotionWakeup(*profile, 5);
    // Any non-zero wakeup setting is sent as 1.
    EXPECT_EQ(EncodeWakeupByte(*profile), 1);
}

// Every effect's entries filled with recognisable data, so that a block taking bytes of the
// wrong effect, position or array shows.
LightingZones BusyLighting()
{
    LightingZones z;
    for (int m = 0; m < kLightingEffectCount; ++m) {
        // Effect m gets speed m, brightness 9 - m and direction 0x70 + m. Every colour position is
        // selected and carries red 0x10m + j, green 0xA0 + j and blue m.
        z.Lighting1Speed[m] = uint8_t(m);
        z.Lighting1Brightness[m] = uint8_t(9 - m);
        z.Lighting1Direction[m] = uint8_t(0x70 + m);
        for (int j = 0; j < kLightingColourPositions; ++j) {
            z.Lighting1ColorSelected[m][j] = 1;
            z.Lighting1FixedColor[m][j] = MakeColour(uint8_t(0x10 * m + j), uint8_t(0xA0 + j), uint8_t(m));
        }
    }
    // The second zone gets non-zero values so that any of its bytes leaking into the block would
    // show.
    z.Lighting2Speed = 0x55;
    z.Lighting2Brightness = 0x66;
    z.Lighting2FixedColor = 0x777777;
    return z;
}

std::vector<uint8_t> Colour3(Colour c) { return {ColourRed(c), ColourGreen(c), ColourBlue(c)}; }

TEST(CommandEncoding, LightingBlockOfEveryMode)
{
    // Expected block bytes 0 .. L; everything after them must be zero.
    auto expect = [](const LightingZones& z, std::vector<uint8_t> head) {
        const LightingBlock block = EncodeLightingBlock(z);
        // The whole block is compared, so stray bytes after the expected head fail too.
        std::vector<uint8_t> full(LightingBlockLength, 0);
        std::copy(head.begin(), head.end(), full.begin());
        EXPECT_EQ(Bytes(block), full);
    };
    // The high nibble is brightness + 1 and the low nibble is speed + 1, so effect 2 gives (8 <<
    // 4) | 3 = 0x83.
    auto speedByte = [](int m) { return uint8_t(((9 - m + 1) << 4) | ((m + 1) & 0x0F)); };

    // These modes send only mode and speed byte, so byte 0 counts the 2 bytes after it. The other
    // entries of the mode value (0x33, 0x44) are never sent.
    for (int m : {0, 4, 5, 8, 9}) {
        SCOPED_TRACE(m);
        LightingZones z = BusyLighting();
        z.Lighting1ModeValue = {uint8_t(m), 0x33, 0x44};
        expect(z, {2, uint8_t(m), speedByte(m)});
    }
    {
        SCOPED_TRACE("mode 1: direction");
        LightingZones z = BusyLighting();
        z.Lighting1ModeValue[0] = 1;
        // Mode 1 adds effect 1's direction, 0x71, so the length becomes 3.
        expect(z, {3, 1, speedByte(1), 0x71});
    }
    {
        SCOPED_TRACE("mode 2: list of the colours in use, black ones left out");
        LightingZones z = BusyLighting();
        z.Lighting1ModeValue[0] = 2;
        z.Lighting1ColorSelected[2] = {1, 0, 0, 1, 0, 1, 0, 1, 1, 1}; // 7..9 are never looked at
        z.Lighting1ColorSelected[2][1] = 1;
        z.Lighting1FixedColor[2][1] = 0; // in use, but black
        // Positions 0, 3 and 5 count; position 1 is selected but black. The block is 3 colours, a
        // 3-byte head and 9 colour bytes: 12 bytes after the length.
        std::vector<uint8_t> head = {12, 2, speedByte(2), 3};
        for (int j : {0, 3, 5}) {
            auto c = Colour3(z.Lighting1FixedColor[2][j]);
            head.insert(head.end(), c.begin(), c.end());
        }
        expect(z, head);
        // All seven in use: 3 + 21 bytes.
        z = BusyLighting();
        z.Lighting1ModeValue[0] = 2;
        EXPECT_EQ(EncodeLightingBlock(z)[0], 24);
        EXPECT_EQ(EncodeLightingBlock(z)[3], 7);
    }
    {
        SCOPED_TRACE("mode 3: the first colour, in use or not");
        LightingZones z = BusyLighting();
        z.Lighting1ModeValue[0] = 3;
        // The first colour is sent even though it is deselected, giving length 5.
        z.Lighting1ColorSelected[3][0] = 0;
        std::vector<uint8_t> head = {5, 3, speedByte(3)};
        auto c = Colour3(z.Lighting1FixedColor[3][0]);
        head.insert(head.end(), c.begin(), c.end());
        expect(z, head);
    }
    {
        SCOPED_TRACE("mode 6: seven fixed fields");
        LightingZones z = BusyLighting();
        z.Lighting1ModeValue[0] = 6;
        z.Lighting1ColorSelected[6] = {};
        // Seven 3-byte fields always go out, with zeros for unselected positions: 2 + 21 = 23.
        expect(z, {23, 6, speedByte(6)}); // nothing in use: 21 zero bytes
        z.Lighting1ColorSelected[6] = {1, 0, 0, 0, 0, 0, 1, 1, 1, 1};
        std::vector<uint8_t> head = {23, 6, speedByte(6)};
        auto first = Colour3(z.Lighting1FixedColor[6][0]);
        auto last = Colour3(z.Lighting1FixedColor[6][6]);
        head.insert(head.end(), first.begin(), first.end());
        // Positions 1..5 are unselected: 5 × 3 = 15 zero bytes between the first and last colours.
        head.insert(head.end(), 15, 0);
        head.insert(head.end(), last.begin(), last.end());
        expect(z, head);
    }
    {
        SCOPED_TRACE("mode 7: two fixed fields");
        LightingZones z = BusyLighting();
        z.Lighting1ModeValue[0] = 7;
        z.Lighting1ColorSelected[7][0] = 0;
        // The first field is deselected, so its three bytes are zero, and the second colour
        // follows.
        std::vector<uint8_t> head = {8, 7, speedByte(7), 0, 0, 0};
        auto second = Colour3(z.Lighting1FixedColor[7][1]);
        head.insert(head.end(), second.begin(), second.end());
        expect(z, head);
    }
}

TEST(CommandEncoding, SpeedAndBrightnessShareOneByte)
{
    LightingZones z{};
    z.Lighting1ModeValue[0] = 0;
    for (auto [speed, brightness, byte] :
         {std::tuple{0, 0, 0x11}, {1, 3, 0x42}, {15, 2, 0x30}, {14, 15, 0x0F}}) {
        z.Lighting1Speed[0] = uint8_t(speed);
        z.Lighting1Brightness[0] = uint8_t(brightness);
        EXPECT_EQ(EncodeLightingBlock(z)[2], byte) << speed << ", " << brightness;
    }
}

TEST(CommandEncoding, ModesWithoutTableEntriesReadNothingPastTheTables)
{
    // Modes without table entries send only the mode and a speed byte built from zeros. The length
    // byte stays 0.
    for (int m : {10, 11, 128, 255}) {
        SCOPED_TRACE(m);
        LightingZones z = BusyLighting();
        z.Lighting1ModeValue[0] = uint8_t(m);
        std::vector<uint8_t> expected(LightingBlockLength, 0);
        expected[1] = uint8_t(m);
        expected[2] = 0x11; // speed and brightness taken as 0
        EXPECT_EQ(Bytes(EncodeLightingBlock(z)), expected);
    }
}

// ---- writers ------------------------------------------------------------------------------------

const Steps SixPauses = {"w60", "w60", "w60", "w60", "w60", "w60"};

TEST(SettingWriters, OnlyTheChangedDeviceSlotIsSentButEverySlotPauses)
{
    struct Case {
        int keySlot;
        uint8_t deviceSlot;
    } cases[] = {{0, 0}, {3, 4}, {4, 3}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keySlot);
        // A new rig for each case, so the sequence numbers and logs of one case cannot reach the
        // next.
        CommandRig rig;
        DeviceCaches caches;
        auto profile = DefaultProfile();
        // The caches are synced first, so only the slot changed afterwards differs; Clear drops
        // anything logged so far.
        SyncDeviceCaches(rig.link, caches, *profile);
        rig.Clear();
        // The report carries 0x41, and the link then moves on to 0x42.
        rig.link.SequenceNumber = 0x41;

        profile->KeySlots[c.keySlot].KeyValue = {0x70, 0x02, 0x04}; // Shift+A
        WriteKeyAssignments(rig.link, caches.Sent, *profile);

        Steps expected = SixPauses;
        // The key writer pauses once per device slot whether or not it sends. A sent slot's report
        // comes just before its slot's pause, so key slot 3 goes out at device position 4.
        expected.insert(expected.begin() + c.deviceSlot, "0x04");
        EXPECT_EQ(rig.steps, expected);
        ASSERT_EQ(rig.Reports().size(), 1u);
        // Code 0x04, the sequence, packet 1 and length 4, then the device slot and the three key
        // bytes.
        EXPECT_EQ(rig.Reports()[0], ExpectedReport(0x04, 0x41, 0x01, 4, {c.deviceSlot, 0x70, 0x02, 0x04}));
        EXPECT_EQ(rig.link.WrittenFlag, 1);
        EXPECT_EQ(rig.link.SequenceNumber, 0x42);

        // Nothing changed: still the six pauses, nothing sent.
        rig.Clear();
        // WrittenFlag is reset by hand, so the unchanged write can be seen to leave it at 0.
        rig.link.WrittenFlag = 0;
        WriteKeyAssignments(rig.link, caches.Sent, *profile);
        EXPECT_EQ(rig.steps, SixPauses);
        EXPECT_EQ(rig.link.WrittenFlag, 0);
    }
}

TEST(SettingWriters, SettingsGoInTheirOrderWithTheirLayouts)
{
    CommandRig rig;
    SentCache cache; // nothing sent yet: every block differs from the zeros
    auto profile = DefaultProfile();
    profile->XYSettingValue = {6, 10, 14, 22, 25, 41, 12, 12};
    profile->LightingSettings.Lighting1ModeValue[0] = 3;
    SetKeyDebounce(*profile, 6);
    SetLiftDetectionHeight(*profile, 1);
    profile->PollingRateValue[0] = 0;
    DpiTables tables; // 0x3212

    // WriteSettings takes no key slots, so its steps hold only the six setting reports, each with
    // its pause.
    WriteSettings(rig.link, cache, *profile, tables);

    // The order is DPI 0x05, colours 0x06, polling 0x07, lift-off 0x09, debounce 0x0A and lighting
    // 0x08, with sequences 0 to 5.
    EXPECT_EQ(rig.steps, (Steps{"0x05", "w60", "0x06", "w60", "0x07", "w60", "0x09", "w60",
                                "0x0A", "w60", "0x08", "w60"}));
    const auto reports = rig.Reports();
    ASSERT_EQ(reports.size(), 6u);
    // Byte 0x26 comes from the default flags and level, and the codes from the 0x3212 table, one
    // above each value.
    EXPECT_EQ(reports[0], ExpectedReport(0x05, 0, 1, 18,
                                         {0x26, 0x3F, 7, 0, 11, 0, 15, 0, 23, 0, 26, 0, 42, 0}));
    EXPECT_EQ(reports[1], ExpectedReport(0x06, 1, 1, 24,
                                         {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0, 0xFF, //
                                          0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Polling choice 0 becomes interval 8.
    EXPECT_EQ(reports[2], ExpectedReport(0x07, 2, 1, 1, {8}));
    EXPECT_EQ(reports[3], ExpectedReport(0x09, 3, 1, 2, {1, 0}));
    EXPECT_EQ(reports[4], ExpectedReport(0x0A, 4, 1, 1, {6}));
    // Default effect 3: brightness 3, speed 1, colour 0xFF00FF.
    EXPECT_EQ(reports[5], ExpectedReport(0x08, 5, 1, 5, {3, 0x42, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(rig.link.WrittenFlag, 1);

    // Both caches are still empty, so each sends once: 6 + 2 = 8 reports.
    WritePowerSettings(rig.link, cache, *profile);
    WriteMotionWakeup(rig.link, cache, *profile);
    EXPECT_EQ(rig.Reports().size(), 8u);

    // The same settings once more: nothing to send, no pause.
    rig.Clear();
    WriteSettings(rig.link, cache, *profile, tables);
    WritePowerSettings(rig.link, cache, *profile);
    WriteMotionWakeup(rig.link, cache, *profile);
    // Unlike the key writer, these writers pause only after a send.
    EXPECT_TRUE(rig.steps.empty());
}

TEST(SettingWriters, LightingModeWithoutTableEntriesStillCarriesModeAndSpeedByte)
{
    CommandRig rig;
    DeviceCaches caches;
    auto profile = DefaultProfile();
    // An empty table argument, so the default DPI tables are used.
    SyncDeviceCaches(rig.link, caches, *profile, {});
    rig.Clear();

    profile->LightingSettings.Lighting1ModeValue[0] = 12;
    WriteSettings(rig.link, caches.Sent, *profile);
    ASSERT_EQ(rig.Reports().size(), 1u);
    // Mode 12 has no table entries, so the length is 0. The mode and the speed byte 0x11 still go
    // out.
    EXPECT_EQ(rig.Reports()[0], ExpectedReport(0x08, 0, 1, 0, {12, 0x11}));
    // Another such mode is a change the mouse is told about, although L stays 0.
    profile->LightingSettings.Lighting1ModeValue[0] = 13;
    WriteSettings(rig.link, caches.Sent, *profile);
    ASSERT_EQ(rig.Reports().size(), 2u);
    // Only the mode byte differs from what was sent last, yet the whole report goes out again,
    // with sequence 1.
    EXPECT_EQ(rig.Reports()[1], ExpectedReport(0x08, 1, 1, 0, {13, 0x11}));
}

TEST(SettingWriters, PowerAndWakeupEachSendOneReport)
{
    CommandRig rig;
    DeviceCaches caches;
    auto profile = DefaultProfile();
    SyncDeviceCaches(rig.link, caches, *profile);
    rig.Clear();

    SetTextSettingValue(*profile, kTextMoveLightingOnOffMode, 1); // only the second byte
    WritePowerSettings(rig.link, caches.Sent, *profile);
    SetMotionWakeup(*profile, 0);
    WriteMotionWakeup(rig.link, caches.Sent, *profile);

    EXPECT_EQ(rig.steps, (Steps{"0x0B", "w60", "0x0C", "w60"}));
    // Only the second byte changed, yet the whole pair {6, 1} is sent; 6 is the default power-down
    // time.
    EXPECT_EQ(rig.Reports()[0], ExpectedReport(0x0B, 0, 1, 2, {6, 1}));
    EXPECT_EQ(rig.Reports()[1], ExpectedReport(0x0C, 1, 1, 1, {0}));
}

TEST(SettingWriters, WithoutAHandleNothingIsSentAndTheSentCopiesStay)
{
    // The rig has no handle. No report, no pause and no sequence step happen, and the sent copies
    // keep the last synced state.
    CommandRig rig(false);
    DeviceCaches caches;
    auto before = DefaultProfile();
    SyncDeviceCaches(rig.link, caches, *before);
    // A snapshot of the synced cache, to prove that failed writes leave it untouched.
    const auto synced = std::make_unique<SentCache>(caches.Sent);

    auto profile = DefaultProfile();
    profile->KeySlots[1].KeyValue = {0x00, 0, 0};
    profile->PollingRateValue[0] = 3;
    SetPowerDownTime(*profile, 1);
    SetMotionWakeup(*profile, 0);
    WriteKeyAssignments(rig.link, caches.Sent, *profile);
    WriteSettings(rig.link, caches.Sent, *profile);
    WritePowerSettings(rig.link, caches.Sent, *profile);
    WriteMotionWakeup(rig.link, caches.Sent, *profile);

    EXPECT_TRUE(rig.steps.empty()); // not even the pauses
    EXPECT_TRUE(rig.Reports().empty());
    EXPECT_EQ(rig.link.WrittenFlag, 0);
    EXPECT_EQ(rig.link.SequenceNumber, 0);
    EXPECT_EQ(caches.Sent.KeyBlock.Sent, synced->KeyBlock.Sent);
    EXPECT_EQ(caches.Sent.PollingByte.Sent, synced->PollingByte.Sent);
    EXPECT_EQ(caches.Sent.PowerPair.Sent, synced->PowerPair.Sent);
    EXPECT_EQ(caches.Sent.WakeupByte.Sent, synced->WakeupByte.Sent);

    // Once the mouse is back, what changed meanwhile goes out.
    rig.Connect();
    DirtyGroups dirty = DirtyGroups::All();
    EXPECT_TRUE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    // After reconnecting, every group is checked in turn: keys (slot 1 after the first pause),
    // then polling, power and wakeup.
    EXPECT_EQ(rig.steps, (Steps{"w60", "0x04", "w60", "w60", "w60", "w60", "w60", "0x07", "w60",
                                "0x0B", "w60", "0x0C", "w60"}));
}

TEST(SettingWriters, ProfileSwitchSendsExactlyTheDifferingBlocks)
{
    CommandRig rig;
    DeviceCaches caches;
    auto first = DefaultProfile(0);
    SyncDeviceCaches(rig.link, caches, *first);
    rig.Clear();

    // The second profile changes key slot 2, colour level 7 and effect 1's brightness. Effect 4's
    // speed, the second zone and the name are not in any block.
    auto second = DefaultProfile(1); // another name, which the mouse never sees
    second->KeySlots[2].KeyValue = {0x80, 0xE9, 0x00};
    second->DPILevelIndicationValuer[7] = 0x000080;
    second->LightingSettings.Lighting1Brightness[1] = 2; // the effect in use
    second->LightingSettings.Lighting1Speed[4] = 9;      // an effect not in use
    second->LightingSettings.Lighting2Speed = 4;         // never sent
    SetMotionWakeup(*second, 0);

    DirtyGroups dirty = DirtyGroups::All();
    EXPECT_TRUE(ApplyDirtyGroups(rig.link, caches, *second, dirty));
    EXPECT_EQ(rig.steps, (Steps{"w60", "w60", "0x04", "w60", "w60", "w60", "w60", //
                                "0x06", "w60", "0x08", "w60", "0x0C", "w60"}));
    EXPECT_EQ(rig.Reports()[0], ExpectedReport(0x04, 0, 1, 4, {2, 0x80, 0xE9, 0x00}));
    // Default effect 1 with brightness 2 and speed 1: (3 << 4) | 2 = 0x32, then direction 1.
    EXPECT_EQ(rig.Reports()[2], ExpectedReport(0x08, 2, 1, 3, {1, 0x32, 1}));
    // The apply clears every dirty flag.
    EXPECT_EQ(dirty.KeysDirty + dirty.SettingsDirty + dirty.PowerDirty + dirty.WakeupDirty, 0);

    // And back: the same blocks again, the other way.
    rig.Clear();
    dirty = DirtyGroups::All();
    // Switching back resends the same blocks in the same order.
    ApplyDirtyGroups(rig.link, caches, *first, dirty);
    EXPECT_EQ(rig.steps, (Steps{"w60", "w60", "0x04", "w60", "w60", "w60", "w60", //
                                "0x06", "w60", "0x08", "w60", "0x0C", "w60"}));
}

TEST(SettingWriters, ApplyWritesOnlyTheDirtyGroups)
{
    CommandRig rig;
    DeviceCaches caches;
    auto profile = DefaultProfile();
    SyncDeviceCaches(rig.link, caches, *profile);
    rig.Clear();

    profile->KeySlots[0].KeyValue = {0x10, 0x02, 0};
    profile->PollingRateValue[0] = 1;
    SetPowerDownTime(*profile, 3);
    SetMotionWakeup(*profile, 0);

    DirtyGroups dirty;
    dirty.PowerDirty = 1;
    // Only the power group is written; the key, polling and wakeup changes stay pending.
    EXPECT_TRUE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    EXPECT_EQ(rig.steps, (Steps{"0x0B", "w60"}));

    // The other changes wait for their groups; an apply with nothing dirty sends nothing.
    rig.Clear();
    dirty = {};
    // False when nothing went out.
    EXPECT_FALSE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    EXPECT_TRUE(rig.steps.empty());
    EXPECT_EQ(rig.link.WrittenFlag, 0);

    dirty.SettingsDirty = 1;
    dirty.WakeupDirty = 1;
    dirty.KeysDirty = 1;
    // Power was already sent above, so it is not repeated: key slot 0, then polling, then wakeup.
    EXPECT_TRUE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    EXPECT_EQ(rig.steps, (Steps{"0x04", "w60", "w60", "w60", "w60", "w60", "w60", "0x07", "w60",
                                "0x0C", "w60"}));
}

TEST(SettingWriters, SyncTakesTheProfileAsHeldWithoutSending)
{
    CommandRig rig;
    DeviceCaches caches;
    auto profile = DefaultProfile();
    profile->LightingSettings.Lighting1ModeValue[0] = 6;
    // Syncing records the profile as sent without writing anything, even with a lighting mode that
    // carries fixed fields.
    SyncDeviceCaches(rig.link, caches, *profile);
    EXPECT_TRUE(rig.steps.empty());

    DirtyGroups dirty = DirtyGroups::All();
    // False, because only the key writer's unconditional pauses happen.
    EXPECT_FALSE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    EXPECT_EQ(rig.steps, SixPauses); // the key write's pauses only
}

TEST(SettingWriters, APartInDoubtIsSentAgainThoughUnchangedAndOnlyOnce)
{
    // A doubted key slot 3 goes out just before the fourth pause.
    const Steps keySlotThree = {"w60", "w60", "w60", "0x04", "w60", "w60", "w60"};
    auto afterKeys = [](Steps tail) {
        Steps steps = SixPauses;
        steps.insert(steps.end(), tail.begin(), tail.end());
        return steps;
    };
    struct Case {
        SentBlockRef block;
        Steps expected;
    } cases[] = {
        {{SentBlockKind::KeySlot, 3}, keySlotThree},
        {{SentBlockKind::Dpi, 0}, afterKeys({"0x05", "w60"})},
        {{SentBlockKind::Colours, 0}, afterKeys({"0x06", "w60"})},
        {{SentBlockKind::Polling, 0}, afterKeys({"0x07", "w60"})},
        {{SentBlockKind::LiftOff, 0}, afterKeys({"0x09", "w60"})},
        {{SentBlockKind::Debounce, 0}, afterKeys({"0x0A", "w60"})},
        {{SentBlockKind::Lighting, 0}, afterKeys({"0x08", "w60"})},
        {{SentBlockKind::Power, 0}, afterKeys({"0x0B", "w60"})},
        {{SentBlockKind::Wakeup, 0}, afterKeys({"0x0C", "w60"})},
        {{SentBlockKind::None, 0}, SixPauses},
        // Out of range: nothing to doubt, nothing written out of bounds.
        {{SentBlockKind::KeySlot, kKeySlotCount}, SixPauses},
        {{SentBlockKind::Macro, MacroBufferCount}, SixPauses},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.block.Kind) << " index " << int(c.block.Index));
        CommandRig rig;
        DeviceCaches caches;
        auto profile = DefaultProfile();
        SyncDeviceCaches(rig.link, caches, *profile);
        rig.Clear();

        // Marking one block unknown forces it to be sent on the next apply, though it did not
        // change.
        caches.Sent.MarkUnknown(c.block);
        DirtyGroups dirty = DirtyGroups::All();
        ApplyDirtyGroups(rig.link, caches, *profile, dirty);
        EXPECT_EQ(rig.steps, c.expected);
        // The report names the part it writes, so that its failure can put that part in doubt.
        for (const SimReport& sent : rig.Reports()) {
            Report report;
            // The simulated report is copied into the link's report type so that BlockWrittenBy
            // can read it.
            std::copy(sent.begin(), sent.end(), report.begin());
            EXPECT_EQ(BlockWrittenBy(report), c.block);
        }

        // Sent once, it is known again.
        rig.Clear();
        dirty = DirtyGroups::All();
        // Once resent, the block no longer differs, so the next apply sends nothing.
        EXPECT_FALSE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
        EXPECT_EQ(rig.steps, SixPauses);
    }
}

TEST(SettingWriters, EverythingInDoubtIsAFullWriteUntilTakenAsHeld)
{
    CommandRig rig;
    DeviceCaches caches;
    auto profile = DefaultProfile();
    SyncDeviceCaches(rig.link, caches, *profile);
    rig.Clear();

    // With everything in doubt, all six key slots and all eight other blocks go out, each followed
    // by a pause.
    caches.Sent.MarkAllUnknown();
    DirtyGroups dirty = DirtyGroups::All();
    EXPECT_TRUE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    EXPECT_EQ(rig.steps, (Steps{"0x04", "w60", "0x04", "w60", "0x04", "w60", "0x04", "w60", "0x04",
                                "w60", "0x04", "w60", "0x05", "w60", "0x06", "w60", "0x07", "w60",
                                "0x09", "w60", "0x0A", "w60", "0x08", "w60", "0x0B", "w60", "0x0C",
                                "w60"}));

    // Taking the profile as held ends the doubt without sending.
    caches.Sent.MarkAllUnknown();
    // Syncing marks everything as held again, so the next apply finds nothing to send.
    SyncDeviceCaches(rig.link, caches, *profile);
    rig.Clear();
    dirty = DirtyGroups::All();
    EXPECT_FALSE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    EXPECT_EQ(rig.steps, SixPauses);
}

TEST(SettingWriters, FactoryResetGoesOutWithoutAPause)
{
    CommandRig rig;
    // The sequence is set to its highest value to show the wrap to 0 after the send.
    rig.link.SequenceNumber = 255;
    SendFactoryReset(rig.link);
    EXPECT_EQ(rig.steps, Steps{"0x0F"});
    // Data 0xFF, and no pause and no WrittenFlag, unlike the setting writers.
    EXPECT_EQ(rig.Reports()[0], ExpectedReport(0x0F, 255, 1, 1, {0xFF}));
    EXPECT_EQ(rig.link.SequenceNumber, 0); // wraps
    EXPECT_EQ(rig.link.WrittenFlag, 0);

    CommandRig absent(false);
    // Without a handle the reset sends nothing.
    SendFactoryReset(absent.link);
    EXPECT_TRUE(absent.steps.empty());
}

// ---- capture ------------------------------------------------------------------------------------

TEST(ReportCapture, RecordsTheReportsOfAnApplyWithTheirTimes)
{
    // A link that records each report with its time, starting at sequence 0x30.
    CapturingLink capture(0x30);
    DeviceCaches caches;
    auto profile = DefaultProfile();
    SyncDeviceCaches(capture.Link(), caches, *profile);
    EXPECT_TRUE(capture.Reports().empty());

    profile->KeySlots[5].KeyValue = {0x50, 0x03, 0};
    profile->PollingRateValue[0] = 3;
    DirtyGroups dirty = DirtyGroups::All();
    EXPECT_TRUE(ApplyDirtyGroups(capture.Link(), caches, *profile, dirty));

    const auto reports = capture.Reports();
    ASSERT_EQ(reports.size(), 2u);
    // Key slot 5 goes out with sequence 0x30, then polling with 0x31, whose choice 3 is sent as
    // interval 1.
    EXPECT_EQ(Bytes(reports[0].report), Bytes(ExpectedReport(0x04, 0x30, 1, 4, {5, 0x50, 0x03, 0})));
    EXPECT_EQ(Bytes(reports[1].report), Bytes(ExpectedReport(0x07, 0x31, 1, 1, {1})));
    // Each pause is 60 ms. Five pauses come before slot 5's report, giving 300; the sixth brings
    // polling to 360, and its own pause ends the run at 420.
    EXPECT_EQ(reports[0].ms, 300u); // after the pauses of the first five slots
    EXPECT_EQ(reports[1].ms, 360u);
    EXPECT_EQ(capture.ElapsedMs(), 420u);

    CapturingLink absent(0, false);
    DirtyGroups all = DirtyGroups::All();
    // A capture link without a connection reports nothing sent and records nothing.
    EXPECT_FALSE(ApplyDirtyGroups(absent.Link(), caches, *DefaultProfile(), all));
    EXPECT_TRUE(absent.Reports().empty());
}

} // namespace
