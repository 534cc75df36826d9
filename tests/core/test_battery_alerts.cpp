// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/battery_alerts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using vexmo::BatteryAlert;
using vexmo::BatteryAlerts;

namespace {

// One letter per report: '-' nothing, 'L' low, 'F' full.
std::string Alerts(const std::vector<std::pair<int, int>>& reports)
{
    // A new BatteryAlerts object for each call, so each case starts with no history.
    BatteryAlerts alerts;
    std::string out;
    for (const auto& [percent, state] : reports) {
        // Each report yields one letter, so the result is exactly as long as the list of reports.
        switch (alerts.Update(percent, state)) {
        case BatteryAlert::None:
            out += '-';
            break;
        case BatteryAlert::Low:
            out += 'L';
            break;
        case BatteryAlert::Full:
            out += 'F';
            break;
        }
    }
    return out;
}

} // namespace

// The cases expect a low warning once a reading is below 20, given once per discharge. A return to
// charging starts a new discharge. Full is reported only after a charge seen in progress, and
// readings above 100 never count as low.
TEST(BatteryAlerts, OncePerDischargeAndWhenAChargeFinishes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> reports; // percent, charge state
        std::string expected;
    } cases[] = {
        {"falls below 20 once", {{25, 0}, {20, 0}, {19, 0}, {18, 0}, {5, 0}}, "--L--"},
        {"jitter around the line warns once", {{19, 0}, {20, 0}, {19, 0}, {21, 0}, {19, 0}}, "L----"},
        {"low already at start", {{7, 0}, {6, 0}}, "L-"},
        {"charging starts a new discharge", {{15, 0}, {16, 1}, {40, 1}, {17, 0}, {12, 0}}, "L--L-"},
        {"charge seen through to full", {{50, 0}, {60, 1}, {100, 2}, {100, 2}}, "--F-"},
        {"full from the first report is not news", {{100, 2}, {100, 2}}, "--"},
        {"top-ups on the charger say it once", {{90, 1}, {100, 2}, {99, 1}, {100, 2}}, "-F--"},
        {"a reading above 100 is not low", {{200, 0}, {255, 0}, {101, 0}, {10, 0}}, "---L"},
        {"unplugged after full, then low", {{80, 1}, {100, 2}, {100, 0}, {19, 0}}, "-F-L"},
        {"the next charge is news again", {{80, 1}, {100, 2}, {90, 0}, {91, 1}, {100, 2}}, "-F--F"},
    };
    // The case name is added to any failure, so the failing case can be found.
    for (const Case& c : cases)
        EXPECT_EQ(Alerts(c.reports), c.expected) << c.name;
}
