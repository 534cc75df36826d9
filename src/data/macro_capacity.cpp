// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/macro_capacity.h"

namespace vexmo {

// Only slots below UsedActions are counted, so an oversized ActionCount from a file cannot take
// the count past the array.
std::size_t CountMacroEvents(const MacroKey& macro)
{
    const unsigned used = macro.UsedActions();
    return static_cast<std::size_t>(
        std::count_if(macro.Actions.begin(), macro.Actions.begin() + used,
                      [](MacroAction action) { return !IsDownloadDelay(action); }));
}

} // namespace vexmo
