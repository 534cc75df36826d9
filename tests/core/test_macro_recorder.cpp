// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_recorder.h"

#include "data/macro_capacity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace vexmo;

namespace {

using A = MacroAction;

struct Event {
    uint32_t code;
    uint32_t timeMs;
    bool release;
};

std::vector<A> Actions(const MacroKey& m)
{
    return {m.Actions.begin(), m.Actions.begin() + m.UsedActions()};
}

std::vector<RecordEvent> Feed(MacroRecorder& r, const std::vector<Event>& events, bool delays)
{
    std::vector<RecordEvent> out;
    for (const Event& e : events)
        out.push_back(r.OnKeyEvent(e.code, KeyEventParam(e.timeMs, e.release), delays));
    return out;
}

const A kPressA = A::Key(0x41, false);
const A kReleaseA = A::Key(0x41, true);
const A kPressB = A::Key(0x42, false);
const A kReleaseB = A::Key(0x42, true);

} // namespace

TEST(MacroRecorder, EventsBecomeActions)
{
    struct Case {
        const char* what;
        bool delays;
        std::vector<Event> events;
        std::vector<A> expected;
    };
    const std::vector<Event> abEvery300 = {
        {0x41, 1000, false}, {0x41, 1300, true}, {0x42, 1600, false}, {0x42, 1900, true}};
    const Case cases[] = {
        {"A and B 300 ms apart, with delays", true, abEvery300,
         {kPressA, A::Delay(300), kReleaseA, A::Delay(300), kPressB, A::Delay(300), kReleaseB}},
        {"the same without delays", false, abEvery300, {kPressA, kReleaseA, kPressB, kReleaseB}},
        {"a held key repeats its press", true,
         {{0x41, 0, false}, {0x41, 30, false}, {0x41, 60, false}, {0x41, 90, false}, {0x41, 120, false},
          {0x41, 200, true}},
         {kPressA, A::Delay(200), kReleaseA}},
        {"a gap of 10 s is capped", true, {{0x41, 0, false}, {0x41, 10000, true}},
         {kPressA, A::Delay(4095), kReleaseA}},
        {"4095 and 4096 ms", true, {{0x41, 0, false}, {0x41, 4095, true}, {0x42, 8191, false}},
         {kPressA, A::Delay(4095), kReleaseA, A::Delay(4095), kPressB}},
        // The counter is 31 bits wide: 0x7FFFFF00 then 0x10 is 0x110 ms later.
        {"the time counter wraps", true, {{0x41, 0x7FFFFF00, false}, {0x41, 0x10, true}},
         {kPressA, A::Delay(0x110), kReleaseA}},
        // Codes 1..7 (mouse buttons as key codes) are dropped and do not even become the last
        // event, so the A press after them is still a repeat of the first one.
        {"codes 1..7 are ignored", true,
         {{0x41, 0, false}, {0x01, 10, false}, {0x07, 20, true}, {0x41, 30, false}, {0x41, 40, true}},
         {kPressA, A::Delay(40), kReleaseA}},
        // Only the low 8 bits of the code count: 0x141 is A.
        {"code above 255", false, {{0x141, 0, false}}, {kPressA}},
        {"code 0x100 is 0", false, {{0x100, 0, false}}, {}},
        // A press after a release of the same key is a new press.
        {"tapping a key twice", false,
         {{0x41, 0, false}, {0x41, 1, true}, {0x41, 2, false}, {0x41, 3, true}},
         {kPressA, kReleaseA, kPressA, kReleaseA}},
        // The Enter that confirmed a dialog while the recording paused: its press went to the
        // dialog, its release comes back to the recording. It is not recorded, and the delay
        // runs from the last recorded event.
        {"a release whose press came before the start", true,
         {{0x0D, 0, true}, {0x41, 100, false}, {0x0D, 150, true}, {0x41, 300, true}},
         {kPressA, A::Delay(200), kReleaseA}},
        // A key the hook released when the focus left, whose real release arrives later.
        {"a second release of a key", false,
         {{0x41, 0, false}, {0x41, 1, true}, {0x42, 2, false}, {0x41, 3, true}, {0x42, 4, true}},
         {kPressA, kReleaseA, kPressB, kReleaseB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroKey macro(u"M");
        MacroRecorder recorder;
        ASSERT_TRUE(recorder.Start(&macro));
        Feed(recorder, c.events, c.delays);
        EXPECT_EQ(Actions(macro), c.expected);
        unsigned keys = 0;
        for (A a : c.expected)
            keys += !a.IsDelay();
        EXPECT_EQ(macro.MacroCommandActionNum, keys);
        EXPECT_TRUE(recorder.IsRecording());
    }
}

TEST(MacroRecorder, StartEmptiesTheMacroAndNeedsOne)
{
    MacroKey macro(u"M");
    for (int n = 0; n < 20; ++n)
        macro.InsertAction(macro.ActionCount, A::Key(0x30, n % 2 == 1));
    macro.MacroCommandActionNum = 20;

    MacroRecorder recorder;
    EXPECT_FALSE(recorder.Start(nullptr));
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_EQ(recorder.OnKeyEvent(0x41, 0, true), RecordEvent::Ignored);

    ASSERT_TRUE(recorder.Start(&macro));
    EXPECT_EQ(macro.ActionCount, 0u);
    EXPECT_EQ(macro.MacroCommandActionNum, 0);
    // The first event is never a repeat, even of code 0x30 as the macro's old last action.
    EXPECT_EQ(recorder.OnKeyEvent(0x42, KeyEventParam(5, false), true), RecordEvent::Recorded);
    EXPECT_EQ(Actions(macro), std::vector<A>{kPressB});

    recorder.Stop();
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_EQ(recorder.OnKeyEvent(0x42, KeyEventParam(9, true), true), RecordEvent::Ignored);
    EXPECT_EQ(Actions(macro), std::vector<A>{kPressB});

    // A new start forgets the last event: a B press right away is recorded.
    ASSERT_TRUE(recorder.Start(&macro));
    EXPECT_EQ(recorder.OnKeyEvent(0x42, KeyEventParam(5, false), true), RecordEvent::Recorded);
}

TEST(MacroRecorder, StopsAtTheKeyActionsTheMouseTakesWithNoKeyLeftDown)
{
    constexpr std::size_t L = MaxMouseMacroEvents;
    // Endless typing in three manners; event n of each.
    struct Case {
        const char* what;
        std::function<Event(unsigned n)> event;
    };
    const Case cases[] = {
        {"taps, one key after the other",
         [](unsigned n) { return Event{0x41 + (n / 2) % 20, 7 * n, n % 2 == 1}; }},
        // A down, B down, A up, C down, B up, D down, C up, ...
        {"rolling, each key pressed before the last one is let go",
         [](unsigned n) {
             if (n == 0)
                 return Event{0x41, 0, false};
             const unsigned k = (n + 1) / 2;
             return n % 2 == 1 ? Event{0x41 + k % 20, 7 * n, false} : Event{0x41 + (k - 1) % 20, 7 * n, true};
         }},
        {"a key held throughout while another is tapped",
         [](unsigned n) {
             return n == 0 ? Event{0x10, 0, false} : Event{0x41, 7 * n, n % 2 == 0};
         }},
    };
    for (const Case& c : cases) {
        for (bool delays : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (delays ? ", with delays" : ""));
            MacroKey macro(u"M");
            MacroRecorder recorder;
            ASSERT_TRUE(recorder.Start(&macro));
            unsigned n = 0;
            RecordEvent result = RecordEvent::Recorded;
            for (; n < 400 && result == RecordEvent::Recorded; ++n) {
                const Event e = c.event(n);
                result = recorder.OnKeyEvent(e.code, KeyEventParam(e.timeMs, e.release), delays);
            }
            ASSERT_EQ(result, RecordEvent::LimitReached) << n;
            EXPECT_FALSE(recorder.IsRecording());

            // As far as the mouse takes, one key action short at most, and every press released.
            std::vector<int> down(256, 0);
            std::size_t keys = 0;
            for (A a : Actions(macro)) {
                if (a.IsDelay())
                    continue;
                ++keys;
                down[a.Code()] += a.IsRelease() ? -1 : 1;
                EXPECT_GE(down[a.Code()], 0) << "released before pressed: " << int(a.Code());
            }
            EXPECT_LE(keys, L);
            EXPECT_GE(keys, L - 1);
            EXPECT_EQ(std::count(down.begin(), down.end(), 0), 256) << "a key is left down";
            EXPECT_EQ(macro.MacroCommandActionNum, keys);

            const MacroKey full = macro;
            const Event next = c.event(n);
            EXPECT_EQ(recorder.OnKeyEvent(next.code, KeyEventParam(next.timeMs, next.release), delays),
                      RecordEvent::Ignored);
            EXPECT_EQ(macro, full);
        }
    }
}

TEST(MacroRecorder, InsertsDuringARecordingDoNotOverfillTheMacro)
{
    // Delays inserted by hand while recording can fill the 336 slots before 168 key actions
    // are reached: recording then stops instead of losing or splitting an action.
    MacroKey macro(u"M");
    MacroRecorder recorder;
    ASSERT_TRUE(recorder.Start(&macro));
    ASSERT_EQ(recorder.OnKeyEvent(0x41, KeyEventParam(0, false), true), RecordEvent::Recorded);
    while (macro.ActionCount < MacroKey::kMaxActions - 1)
        macro.InsertAction(macro.ActionCount, A::Delay(1));
    const MacroKey before = macro;
    // One slot left: the delay would fit, its key would not.
    EXPECT_EQ(recorder.OnKeyEvent(0x41, KeyEventParam(10, true), true), RecordEvent::LimitReached);
    EXPECT_EQ(macro, before);
    EXPECT_FALSE(recorder.IsRecording());
}
