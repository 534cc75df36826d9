// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/sent_cache.h"

#include <algorithm>

namespace vexmo {

void SentCache::MarkUnknown(SentBlockRef block)
{
    // None, and indexes beyond the arrays, change nothing.
    switch (block.Kind) {
    case SentBlockKind::None:
        break;
    case SentBlockKind::KeySlot:
        if (block.Index < KeySlotUnknown.size())
            KeySlotUnknown[block.Index] = true;
        break;
    case SentBlockKind::Dpi:
        DpiBlock.Unknown = true;
        break;
    case SentBlockKind::Colours:
        ColourBlock.Unknown = true;
        break;
    case SentBlockKind::Polling:
        PollingByte.Unknown = true;
        break;
    case SentBlockKind::LiftOff:
        LiftOffByte.Unknown = true;
        break;
    case SentBlockKind::Debounce:
        DebounceByte.Unknown = true;
        break;
    case SentBlockKind::Lighting:
        LightingBlock.Unknown = true;
        break;
    case SentBlockKind::Power:
        PowerPair.Unknown = true;
        break;
    case SentBlockKind::Wakeup:
        WakeupByte.Unknown = true;
        break;
    case SentBlockKind::Macro:
        if (block.Index < MacroBufferUnknown.size())
            MacroBufferUnknown[block.Index] = true;
        break;
    }
}

void SentCache::MarkAllUnknown()
{
    // Key data is put in doubt slot by slot. AnyUnknown reads the slot flags, so KeyBlock's own
    // flag is left untouched here.
    for (std::uint8_t slot = 0; slot < KeySlotUnknown.size(); ++slot)
        MarkUnknown({SentBlockKind::KeySlot, slot});
    for (SentBlockKind kind :
         {SentBlockKind::Dpi, SentBlockKind::Colours, SentBlockKind::Polling, SentBlockKind::LiftOff,
          SentBlockKind::Debounce, SentBlockKind::Lighting, SentBlockKind::Power,
          SentBlockKind::Wakeup})
        MarkUnknown({kind, 0});
    // Every download index at once, including ones the last numbering did not give out.
    MacroBufferUnknown.fill(true);
}

bool SentCache::AnyUnknown(std::span<const std::uint8_t> macroIndexes) const
{
    // Setting blocks and key slots count whatever indexes are passed, so an empty span still
    // reports them.
    if (KeyBlock.Unknown || DpiBlock.Unknown || ColourBlock.Unknown || PollingByte.Unknown ||
        LiftOffByte.Unknown || DebounceByte.Unknown || LightingBlock.Unknown || PowerPair.Unknown ||
        WakeupByte.Unknown || std::ranges::find(KeySlotUnknown, true) != KeySlotUnknown.end())
        return true;
    // Only the given indexes are checked, and any at or above MacroBufferCount are ignored, so a
    // buffer in doubt that nothing uses leaves the result false.
    return std::ranges::any_of(macroIndexes, [&](std::uint8_t index) {
        return index < MacroBufferUnknown.size() && MacroBufferUnknown[index];
    });
}

} // namespace vexmo
