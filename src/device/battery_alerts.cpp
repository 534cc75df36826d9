// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/battery_alerts.h"

namespace vexmo {

BatteryAlert BatteryAlerts::Update(int percent, int chargeState)
{
    const int previous = lastState_;
    lastState_ = chargeState;
    if (chargeState != 0) {
        // Charging (or charged) ends the discharge: the next one may warn again.
        lowGiven_ = false;
        // Only a charge seen under way is announced as finished; a mouse that was already full
        // when the program started, or that tops itself up on the charger, says nothing new.
        if (chargeState != 2 || previous != 1 || fullGiven_)
            return BatteryAlert::None;
        fullGiven_ = true;
        return BatteryAlert::Full;
    }
    fullGiven_ = false;
    if (percent < 0 || percent > 100 || percent >= kLowBatteryPercent || lowGiven_)
        return BatteryAlert::None;
    lowGiven_ = true;
    return BatteryAlert::Low;
}

} // namespace vexmo
