// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_model.h"

#include <cstdint>

namespace vexmo {

MacroLibrary MainMacroLibrary;
MacroLibrary StagingLibrary;
MacroLocation CurrentMacroSelection;
MacroLocation LoadedSelection;

void RaiseCounterAboveProfiles(MacroLibrary& library, std::span<const ProfileRecord> profiles)
{
    // The slot's identity and its macro copy's are both checked, and the counter only ever grows:
    // identities 3 and 7 with a counter of 5 leave it at 8.
    for (const ProfileRecord& profile : profiles)
        for (const KeySlot& slot : profile.KeySlots)
            for (const uint32_t identity : {slot.MacroKeyIndex, slot.Macro.MacroKeyIndex})
                if (identity >= library.NextMacroKeyIndex && identity != UINT32_MAX)
                    library.NextMacroKeyIndex = identity + 1;
}

} // namespace vexmo
