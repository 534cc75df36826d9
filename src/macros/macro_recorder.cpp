#include "macros/macro_recorder.h"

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
    const bool full = macro.MacroCommandActionNum >= MacroKey::kMaxCommandActions;
    if (macro.UsedActions() == 0) {
        // No delay before the first action.
        macro.InsertAction(0, key);
        ++macro.MacroCommandActionNum;
    } else if (full || !macro.InsertAction(macro.UsedActions(),
                                           recordDelays ? MacroAction::Delay(DelayBetween(lastParam_, param))
                                                        : key)) {
        Stop();
        return RecordEvent::LimitReached;
    } else {
        // 168 key actions with a delay between each pair take 335 of the 336 slots, so the key
        // after its delay always fits; the check is for a macro that arrived fuller than that.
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
