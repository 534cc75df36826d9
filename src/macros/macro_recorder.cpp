// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_recorder.h"

#include "data/macro_capacity.h"

namespace vexmo {

bool MacroRecorder::Start(MacroKey* macro)
{
    if (!macro)
        return false;
    macro_ = macro;
    recording_ = true;
    lastCode_ = 0;
    lastParam_ = 0;
    held_.reset();
    macro->ActionCount = 0;
    macro->MacroCommandActionNum = 0;
    return true;
}

void MacroRecorder::Stop()
{
    recording_ = false;
    macro_ = nullptr;
}

uint32_t MacroRecorder::DelayBetween(uint32_t earlierParam, uint32_t laterParam)
{
    const uint64_t earlier = earlierParam & kKeyTimeMask;
    uint64_t later = laterParam & kKeyTimeMask;
    if (later < earlier)
        later += uint64_t(1) << 31;
    const uint64_t delay = later - earlier;
    return delay > kMaxRecordedDelayMs ? kMaxRecordedDelayMs : uint32_t(delay);
}

bool MacroRecorder::RoomFor(const MacroKey& macro, uint8_t code, bool release) const
{
    if (macro.MacroCommandActionNum >= MacroKey::kMaxCommandActions)
        return false;
    // A press is taken only while the releases of every key then held still fit after it: a
    // macro stopped by the limit never leaves a key down.
    const std::size_t needed = release ? 1 : 1 + held_.count() + (held_.test(code) ? 0 : 1);
    return CountMacroEvents(macro) + needed <= MaxMouseMacroEvents;
}

void MacroRecorder::ReleaseHeldKeys(MacroKey& macro)
{
    // The keys held when the limit stops the recording are released by hand afterwards, where
    // the recording no longer sees it: the macro releases them itself, in the room their presses
    // kept for it.
    for (unsigned code = 0; code < held_.size(); ++code) {
        if (!held_.test(code) || CountMacroEvents(macro) >= MaxMouseMacroEvents ||
            !macro.InsertAction(macro.UsedActions(), MacroAction::Key(uint8_t(code), true)))
            continue;
        ++macro.MacroCommandActionNum;
        held_.reset(code);
    }
}

RecordEvent MacroRecorder::OnKeyEvent(uint32_t code32, uint32_t param, bool recordDelays)
{
    const uint8_t code = uint8_t(code32 & 0xFF);
    if (!recording_ || !macro_ || code <= 7)
        return RecordEvent::Ignored;
    const bool release = (param & kKeyReleaseBit) != 0;
    // A held key repeats its press; only the first one counts.
    if (code == lastCode_ && release == ((lastParam_ & kKeyReleaseBit) != 0))
        return RecordEvent::Ignored;
    // A release without its press (the Enter that confirmed a dialog while the recording
    // paused) would let the macro release a key it never pressed.
    if (release && !held_.test(code))
        return RecordEvent::Ignored;

    MacroKey& macro = *macro_;
    const MacroAction key = MacroAction::Key(code, release);
    if (!RoomFor(macro, code, release)) {
        ReleaseHeldKeys(macro);
        Stop();
        return RecordEvent::LimitReached;
    }
    if (macro.UsedActions() == 0) {
        // No delay before the first action.
        macro.InsertAction(0, key);
        ++macro.MacroCommandActionNum;
    } else if (!macro.InsertAction(macro.UsedActions(),
                                   recordDelays ? MacroAction::Delay(DelayBetween(lastParam_, param)) : key)) {
        Stop();
        return RecordEvent::LimitReached;
    } else {
        // Key actions up to the mouse's limit with a delay between each pair take fewer than
        // the 336 slots, so the key after its delay always fits; the check is for a macro that
        // was filled with delays by hand meanwhile.
        if (recordDelays && !macro.InsertAction(macro.UsedActions(), key)) {
            macro.DeleteAction(macro.UsedActions() - 1);
            Stop();
            return RecordEvent::LimitReached;
        }
        ++macro.MacroCommandActionNum;
    }
    lastCode_ = code;
    lastParam_ = param;
    held_.set(code, !release);
    return RecordEvent::Recorded;
}

} // namespace vexmo
