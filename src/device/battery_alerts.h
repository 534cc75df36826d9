// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// When the mouse's charge is worth a desktop notification: once when it falls below 20 % while
// running on its battery (again only after it has been charging), and once when a charge that
// was seen under way has finished (again only after it has run on its battery).

#include <cstdint>

namespace vexmo {

// Below this percentage the charge counts as low.
inline constexpr int kLowBatteryPercent = 20;

enum class BatteryAlert { None, Low, Full };

class BatteryAlerts {
public:
    // One status report of the mouse: percent as reported (above 100 is not a reading) and the
    // charge state (0 on battery, 1 charging, 2 full). Returns the alert this report calls for.
    BatteryAlert Update(int percent, int chargeState);

private:
    // A low-charge alert was given during this discharge.
    bool lowGiven_ = false;
    // A full-charge alert was given since the mouse last ran on its battery.
    bool fullGiven_ = false;
    // The charge state of the previous report; -1 before the first.
    int lastState_ = -1;
};

} // namespace vexmo
