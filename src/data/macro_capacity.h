// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How long a macro the mouse can take.
//
// A button's macro goes to the mouse as one 3-byte event per step that is not a delay (the
// delay after a step rides in that step's event) behind a 4-byte header, in a buffer of which
// the mouse keeps 512 bytes. The events travel in the chunks of command 0x0E: 25 event bytes a
// chunk (the header stays behind; each chunk names its download index itself), and the chunk's
// index and the chunk count share one byte, four bits each, so a download has at most 15
// chunks. Whichever of the two is smaller bounds a macro: the editor stops there, a longer
// macro is not put on a button, and the download refuses one rather than send it cut.

#include "data/macro_types.h"

#include <algorithm>
#include <cstddef>

namespace vexmo {

inline constexpr std::size_t MacroHeaderLength = 4;
inline constexpr std::size_t MacroEventLength = 3;
// Only this much of a buffer is kept and compared; the rest stays zero.
inline constexpr std::size_t MacroBufferKept = 512;
// Events that fit in the kept part of a buffer.
inline constexpr std::size_t MaxMacroEvents = (MacroBufferKept - MacroHeaderLength) / MacroEventLength;
// Event bytes carried by one chunk.
inline constexpr std::size_t MacroChunkPayload = 25;
// The chunk count is the low four bits of the chunk field.
inline constexpr std::size_t MaxMacroChunks = 0x0F;
// Events that the chunks of one download can carry.
inline constexpr std::size_t MaxMacroChunkEvents = MaxMacroChunks * MacroChunkPayload / MacroEventLength;
// The most events, that is steps other than delays, a macro may have to reach the mouse whole.
inline constexpr std::size_t MaxMouseMacroEvents = std::min(MaxMacroEvents, MaxMacroChunkEvents);

// Only action code 3 is a delay on the wire; the other codes below 8 that the editor shows as
// delays go through the key table like any key.
constexpr bool IsDownloadDelay(MacroAction action) { return action.Code() == MacroAction::kDelayCode; }

// The events the macro's used steps make, however many that is. The stored command count is
// not looked at: a file can bring one that does not match the steps.
std::size_t CountMacroEvents(const MacroKey& macro);

inline bool MacroFitsMouse(const MacroKey& macro)
{
    return CountMacroEvents(macro) <= MaxMouseMacroEvents;
}

} // namespace vexmo
