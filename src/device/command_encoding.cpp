// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/command_encoding.h"

#include "core/text_format.h"

#include <bit>

namespace vexmo {

namespace {

// Lighting modes and the layout of their data after the mode and speed/brightness bytes.
constexpr std::uint8_t LightingDirectionMode = 1;
constexpr std::uint8_t LightingColourListMode = 2;
constexpr std::uint8_t LightingSingleColourMode = 3;
constexpr std::uint8_t LightingSevenFieldMode = 6;
constexpr std::uint8_t LightingTwoFieldMode = 7;
// Colour positions the list mode and the seven-field mode look at.
constexpr int LightingColourFields = 7;

// Writes red, green and blue at at, at + 1 and at + 2; callers keep at + 2 below N, since
// operator[] does not check bounds.
template <std::size_t N> void PutColour(std::array<std::uint8_t, N>& block, std::size_t at, Colour c)
{
    block[at] = ColourRed(c);
    block[at + 1] = ColourGreen(c);
    block[at + 2] = ColourBlue(c);
}

} // namespace

std::uint8_t TextSettingByte(const ProfileRecord& record, int pair)
{
    return static_cast<std::uint8_t>(ParseDecimal(GetTextSettingValue(record, pair)));
}

KeyBlock EncodeKeyBlock(const ProfileRecord& record)
{
    KeyBlock block{};
    block[0] = 0x0C;
    block[1] = 0x71;
    // Device slot 3 reads key slot 4 and device slot 4 reads key slot 3, so key slot 4's value
    // lands at bytes 11..13.
    for (int deviceSlot = 0; deviceSlot < kKeySlotCount; ++deviceSlot) {
        const ByteTriple& value = record.KeySlots[KeySlotOfDeviceSlot(deviceSlot)].KeyValue;
        for (int b = 0; b < 3; ++b)
            block[2 + 3 * deviceSlot + b] = value[b];
    }
    return block;
}

DpiBlock EncodeDpiBlock(const ProfileRecord& record, const DpiTables& tables)
{
    DpiBlock block{};
    // Each set bit of the on/off flags counts as one enabled level: flags 0x3F give 6, and with
    // current level 2 byte 0 becomes (3 << 4) | 6 = 0x36.
    const auto enabled = static_cast<unsigned>(std::popcount(record.DPIOffOnFlagValue));
    // The active level is counted among the enabled ones, 1-based on the wire.
    block[0] = static_cast<std::uint8_t>(((record.CurrentDPILevelValue + 1u) << 4) |
                                         (enabled & 0x0F));
    block[1] = record.DPIOffOnFlagValue;
    // Levels 7 and 8 have no DPI code in this report.
    for (int level = 0; level < 6; ++level) {
        // Each code goes low byte first, so level 0 fills bytes 2 and 3 and level 5 fills bytes 12
        // and 13; bytes 14..17 stay 0.
        const std::uint16_t code = tables.DpiCodeTable(record.XYSettingValue[level]);
        block[2 + 2 * level] = static_cast<std::uint8_t>(code);
        block[3 + 2 * level] = static_cast<std::uint8_t>(code >> 8);
    }
    return block;
}

ColourBlock EncodeColourBlock(const ProfileRecord& record)
{
    ColourBlock block{};
    // Level i's colour fills bytes 3i to 3i + 2, with no header bytes before them.
    for (int level = 0; level < kDpiLevelCount; ++level)
        PutColour(block, 3 * level, record.DPILevelIndicationValuer[level]);
    return block;
}

std::uint8_t EncodePollingByte(const ProfileRecord& record)
{
    // The result is an interval in milliseconds, so 8 means 125 reports per second and 1 means
    // 1000.
    switch (record.PollingRateValue[0]) {
    case 0:
        return 8;
    case 1:
        return 4;
    case 2:
        return 2;
    default:
        return 1;
    }
}

std::uint8_t EncodeLiftOffByte(const ProfileRecord& record)
{
    // TextSettingByte keeps only the low byte, so a height text of "257" also yields 1 here.
    return TextSettingByte(record, kTextLiftDetectionHeight) == 1 ? 1 : 2;
}

std::uint8_t EncodeDebounceByte(const ProfileRecord& record)
{
    return TextSettingByte(record, kTextKeyDebounce);
}

PowerPair EncodePowerPair(const ProfileRecord& record)
{
    return {TextSettingByte(record, kTextPowerDownTime),
            TextSettingByte(record, kTextMoveLightingOnOffMode)};
}

std::uint8_t EncodeWakeupByte(const ProfileRecord& record)
{
    return TextSettingByte(record, kTextMotionWakeup);
}

LightingBlock EncodeLightingBlock(const LightingZones& lighting)
{
    LightingBlock block{};
    const std::uint8_t mode = lighting.Lighting1ModeValue[0];
    block[1] = mode;
    if (mode >= kLightingEffectCount) {
        // No per-mode entries to read: speed and brightness count as 0, nothing else is sent.
        block[0] = 0;
        // 0x11 is the packing used below, with speed 0 and brightness 0 each raised by one.
        block[2] = 0x11;
        return block;
    }

    const unsigned speed = lighting.Lighting1Speed[mode];
    const unsigned brightness = lighting.Lighting1Brightness[mode];
    // Brightness + 1 goes in the high nibble and speed + 1 in the low one: brightness 2 and speed
    // 3 give 0x34.
    block[2] = static_cast<std::uint8_t>(((brightness + 1) << 4) | ((speed + 1) & 0x0F));
    const auto& selected = lighting.Lighting1ColorSelected[mode];
    const auto& colours = lighting.Lighting1FixedColor[mode];

    // Byte 0 counts the data bytes after it: the mode, the packed byte, and whatever each case
    // adds.
    switch (mode) {
    case LightingDirectionMode:
        block[3] = lighting.Lighting1Direction[mode];
        // Mode, packed byte and direction make 3.
        block[0] = 3;
        break;
    case LightingColourListMode: {
        // Only positions that are both in use and not black make the list.
        std::size_t at = 4;
        std::uint8_t count = 0;
        for (int j = 0; j < LightingColourFields; ++j) {
            if (selected[j] != 0 && colours[j] != 0) {
                PutColour(block, at, colours[j]);
                at += 3;
                ++count;
            }
        }
        block[3] = count;
        block[0] = static_cast<std::uint8_t>(3 + 3 * count);
        break;
    }
    case LightingSingleColourMode:
        PutColour(block, 3, colours[0]);
        // Mode, packed byte and one colour make 2 + 3 = 5.
        block[0] = 5;
        break;
    case LightingSevenFieldMode:
        // Unselected positions keep their zero bytes but still count towards 2 + 7 * 3 = 23.
        for (int j = 0; j < LightingColourFields; ++j) {
            if (selected[j] != 0)
                PutColour(block, 3 + 3 * j, colours[j]);
        }
        block[0] = 23;
        break;
    case LightingTwoFieldMode:
        // Only the first two positions are written here, giving 2 + 2 * 3 = 8.
        for (int j = 0; j < 2; ++j) {
            if (selected[j] != 0)
                PutColour(block, 3 + 3 * j, colours[j]);
        }
        block[0] = 8;
        break;
    default: // 0, 4, 5, 8, 9: the mode and its speed and brightness only
        block[0] = 2;
        break;
    }
    return block;
}

} // namespace vexmo
