// SPDX-License-Identifier: GPL-2.0-or-later
#include "arguments.h"

#include "data/dpi_tables.h"
#include "device/identity_reply.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace vexmo::ctl {

// A "0x" or "0X" prefix followed by at least one more character selects base 16. A bare "0x" stays
// as decimal text and then fails, because from_chars stops at the 'x'.
std::optional<unsigned long> ParseNumber(const std::string& text, unsigned long max)
{
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    // from_chars takes no sign, no space and no second prefix.
    if (digits.empty())
        return std::nullopt;
    unsigned long value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
    // The ptr check rejects trailing text, so "12a" fails in decimal. from_chars reports values
    // beyond unsigned long as an error. The max check then cuts the range further: with max
    // 0xFFFF, "0x10000" fails.
    if (ec != std::errc() || ptr != end || value > max)
        return std::nullopt;
    return value;
}

std::string SensorText(std::uint16_t sensor)
{
    char text[16];
    // %04X pads to four hex digits, so sensor 0x12 prints as "0x0012".
    std::snprintf(text, sizeof text, "0x%04X", sensor);
    return text;
}

namespace {

std::string CodeText(std::uint8_t code)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

std::string ValidSensors()
{
    std::string list;
    for (const SensorCodeEntry& entry : KnownSensorCodes()) {
        // Only sensors with DPI tables are listed, joined by ", ".
        if (!DpiTables().Rebuild(entry.SensorId))
            continue;
        list += (list.empty() ? "" : ", ") + SensorText(entry.SensorId) + " (code " + CodeText(entry.Code) + ")";
    }
    return list;
}

} // namespace

std::optional<std::uint16_t> SensorFromOption(const std::string& text, std::string& error)
{
    const auto value = ParseNumber(text, 0xFFFF);
    std::optional<std::uint16_t> sensor;
    // Values up to 0xFF are read as codes: "0x12" goes through SensorIdFromCode. "0x3212" is taken
    // as the sensor itself.
    if (value && *value <= 0xFF)
        sensor = SensorIdFromCode(static_cast<std::uint8_t>(*value));
    else if (value)
        sensor = static_cast<std::uint16_t>(*value);
    // A sensor is only accepted when DPI tables can be built for it. This applies whether it came
    // from a code or was given directly.
    if (sensor && DpiTables().Rebuild(*sensor))
        return sensor;
    error = "--sensor " + text + " names no sensor vexmoctl knows; it takes a sensor or its code as " +
            "`vexmoctl info` prints them (sensor=, sensor_code=): " + ValidSensors();
    return std::nullopt;
}

} // namespace vexmo::ctl
