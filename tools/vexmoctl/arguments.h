// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The values vexmoctl's options take, checked before anything is read or sent.

#include <cstdint>
#include <optional>
#include <string>

namespace vexmo::ctl {

// A whole number, decimal or with 0x in hexadecimal, within [0, max]. A leading zero does not
// make a number octal: "010" is ten.
std::optional<unsigned long> ParseNumber(const std::string& text, unsigned long max);

// "0x3212": a sensor as `info` prints it.
std::string SensorText(std::uint16_t sensor);

// A --sensor value: the sensor as `info` prints it (sensor=0x3212) or its code
// (sensor_code=0x12). Sensors are above 0xFF and codes are bytes, so a number is never both.
// Empty with a message listing the valid values when it names no sensor with DPI tables.
std::optional<std::uint16_t> SensorFromOption(const std::string& text, std::string& error);

} // namespace vexmo::ctl
