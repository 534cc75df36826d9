// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Turns key events into the actions of a macro while the macro manager records.
//
// The recorder knows nothing about where the events come from: the caller feeds it each key
// press and release with the key's virtual-key code and the event time, the way the keyboard
// hook reports them (code in the low 8 bits of the first value; second value: bit 31 set for a
// release, bits 0..30 a free-running millisecond counter). Starting and stopping the hook, the
// notices and saving the library are the caller's business; the recorder says when they are due.

#include "data/macro_types.h"

#include <bitset>
#include <cstdint>

namespace vexmo {

// One hook event's second value.
inline constexpr uint32_t kKeyReleaseBit = 0x80000000u;
inline constexpr uint32_t kKeyTimeMask = 0x7FFFFFFFu;
// Recorded delays stop here; the mouse plays no longer ones.
inline constexpr uint32_t kMaxRecordedDelayMs = 4095;

inline constexpr uint32_t KeyEventParam(uint32_t timeMs, bool release)
{
    return (timeMs & kKeyTimeMask) | (release ? kKeyReleaseBit : 0);
}

enum class RecordEvent {
    Ignored,      // not recording, no macro, codes 0..7, a repeated press or release, or the
                  // release of a key pressed before the recording started (or while it paused)
    Recorded,     // the macro grew
    LimitReached, // no room for the event: the mouse takes no more key actions (a press also
                  // needs room for the releases of the keys held, which the macro then gets at
                  // its end), or the 336 slots are full; recording has stopped
};

class MacroRecorder {
public:
    // Starts recording into `macro`, emptying it (its old action slots are overwritten as new
    // actions arrive). False, with nothing changed, when there is no macro.
    bool Start(MacroKey* macro);
    void Stop();

    bool IsRecording() const { return recording_; }
    MacroKey* Macro() const { return recording_ ? macro_ : nullptr; }

    // One hook event. `recordDelays` is the record-delays option as it is at this event.
    RecordEvent OnKeyEvent(uint32_t code, uint32_t param, bool recordDelays);

    // The delay between two event times, across a wrap of the 31-bit counter, at most 4095 ms.
    static uint32_t DelayBetween(uint32_t earlierParam, uint32_t laterParam);

private:
    bool RoomFor(const MacroKey& macro, uint8_t code, bool release) const;
    void ReleaseHeldKeys(MacroKey& macro);

    bool recording_ = false;
    MacroKey* macro_ = nullptr;
    uint8_t lastCode_ = 0;
    uint32_t lastParam_ = 0;
    // Keys whose press is in the macro and whose release is not yet.
    std::bitset<256> held_;
};

} // namespace vexmo
