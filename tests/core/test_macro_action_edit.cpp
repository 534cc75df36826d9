// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_action_edit.h"

#include "data/macro_capacity.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vexmo;

namespace {

using A = MacroAction;

// Each char16_t is cut to a char; the texts traced here are ASCII, which this keeps intact.
std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

// Answers each dialog with a fixed action (OK) or with Cancel, and counts the calls.
class ScriptedDialogs : public ActionDialogs {
public:
    // Each answer is what its dialog returns on OK; the Shown fields keep the action the dialog
    // was opened with, and movementDirection keeps the direction the movement dialog was given.
    std::optional<A> delay, key, movement; // nullopt: Cancel
    int delayCalls = 0, keyCalls = 0, movementCalls = 0;
    A delayShown{}, keyShown{}, movementShown{};
    InsertCode movementDirection = InsertCode::MoveLeft;

    bool EditDelay(A& action) override { return Answer(delay, action, delayShown, delayCalls); }
    bool EditKey(A& action) override { return Answer(key, action, keyShown, keyCalls); }
    bool EditMovement(A& action, InsertCode direction) override
    {
        movementDirection = direction;
        return Answer(movement, action, movementShown, movementCalls);
    }

private:
    // The shown action is recorded before it is overwritten; on Cancel the action is left as it
    // was and false is returned.
    static bool Answer(const std::optional<A>& answer, A& action, A& shown, int& calls)
    {
        ++calls;
        shown = action;
        if (!answer)
            return false;
        action = *answer;
        return true;
    }
};

// A macro from a list of actions; the command count is the number of non-delay ones.
MacroKey Macro(const std::vector<A>& actions)
{
    // Each action is appended at ActionCount, and the command count is raised here for each
    // non-delay so that it matches the actions, as the edits under test expect.
    MacroKey m(u"M");
    for (A a : actions) {
        m.InsertAction(m.ActionCount, a);
        if (!a.IsDelay())
            ++m.MacroCommandActionNum;
    }
    return m;
}

// Copies the first UsedActions() entries, so slots after the list take no part in comparisons.
std::vector<A> Actions(const MacroKey& m)
{
    return {m.Actions.begin(), m.Actions.begin() + m.UsedActions()};
}

// Recounts the non-delays from the actions, so a test can check MacroCommandActionNum against what
// the macro holds.
unsigned NonDelays(const MacroKey& m)
{
    unsigned n = 0;
    for (A a : Actions(m))
        n += !a.IsDelay();
    return n;
}

// A macro with `commands` key presses and `delays` delays after them.
MacroKey Filled(unsigned commands, unsigned delays)
{
    // Key presses of A followed by 10 ms delays; Filled(100, 234), for example, holds 334 actions,
    // 100 of them counted as commands.
    std::vector<A> actions(commands, A::Key(0x41, false));
    actions.insert(actions.end(), delays, A::Delay(10));
    return Macro(actions);
}

const A kPressA = A::Key(0x41, false);
const A kReleaseA = A::Key(0x41, true);
const A kPressB = A::Key(0x42, false);
const A kReleaseB = A::Key(0x42, true);

} // namespace

TEST(MacroActionInsert, ClicksGoInAsPressDelayRelease)
{
    struct Case {
        InsertCode code;
        int selected;
        std::vector<A> expected;
        int selectedAfter;
    };
    const A d50 = A::Delay(50);
    // A click goes in after the selected action as press, 50 ms delay and release, and the release
    // is then selected: from two actions, selection 0 places them at 1, 2 and 3 and selects 3,
    // while -1 or a selection past the end appends them and selects 4. No dialog opens, and the
    // count rises by the two button actions, from 2 to 4.
    const Case cases[] = {
        // Nothing selected: appended at the end, the release selected.
        {InsertCode::RightClick, -1, {kPressA, kReleaseA, A::Key(0xE1, false), d50, A::Key(0xE1, true)}, 4},
        // After the first action.
        {InsertCode::LeftClick, 0, {kPressA, A::Key(0xE0, false), d50, A::Key(0xE0, true), kReleaseA}, 3},
        {InsertCode::MiddleClick, 1, {kPressA, kReleaseA, A::Key(0xE2, false), d50, A::Key(0xE2, true)}, 4},
        // A stale selection past the end appends.
        {InsertCode::LeftClick, 9, {kPressA, kReleaseA, A::Key(0xE0, false), d50, A::Key(0xE0, true)}, 4},
    };
    for (const Case& c : cases) {
        // One number for both fields: the code times 100 plus the selection.
        SCOPED_TRACE(int(c.code) * 100 + c.selected);
        MacroKey m = Macro({kPressA, kReleaseA});
        ScriptedDialogs dialogs;
        const InsertOutcome out = InsertReadyAction(&m, c.selected, c.code, dialogs);
        EXPECT_EQ(out.notice, EditNotice::None);
        EXPECT_TRUE(out.stored);
        EXPECT_TRUE(out.refresh);
        EXPECT_EQ(out.selected, c.selectedAfter);
        EXPECT_EQ(Actions(m), c.expected);
        EXPECT_EQ(m.MacroCommandActionNum, 4);
        EXPECT_EQ(dialogs.delayCalls + dialogs.keyCalls + dialogs.movementCalls, 0);
    }
}

TEST(MacroActionInsert, LimitsRefuseTheWholeInsert)
{
    // Each refusal names the limit that stopped it: the key actions the mouse takes, or the 336
    // actions of any kind a macro holds.
    constexpr unsigned L = MaxMouseMacroEvents;
    constexpr EditNotice kFits = EditNotice::None;
    constexpr EditNotice kKeys = EditNotice::CommandLimit;
    constexpr EditNotice kFull = EditNotice::ActionLimit;
    struct Case {
        const char* what;
        unsigned commands, delays;
        InsertCode code;
        EditNotice notice;
    };
    // A movement adds one key action and one action, a click or a key adds two key actions and
    // three actions, and a delay adds one action only. At L - 1 key actions a movement reaches L
    // and fits while a click would reach L + 1 and is refused; a delay fits even at L.
    const Case cases[] = {
        {"one below the limit: a movement still fits", L - 1, 0, InsertCode::MoveDown, kFits},
        {"one below the limit: a click does not", L - 1, 0, InsertCode::LeftClick, kKeys},
        {"one below the limit: a key does not", L - 1, 0, InsertCode::Key, kKeys},
        {"two below the limit: a click fits", L - 2, 0, InsertCode::MiddleClick, kFits},
        {"two below the limit: a key fits", L - 2, 0, InsertCode::Key, kFits},
        {"at the limit: no movement", L, 0, InsertCode::MoveLeft, kKeys},
        {"at the limit: a delay still fits", L, 0, InsertCode::Delay, kFits},
        // A macro of an earlier version, longer than the mouse takes, grows no further.
        {"past the limit: no movement", L + 20, 0, InsertCode::MoveRight, kKeys},
        // The action capacity: 334 used leaves no room for the three actions of a click.
        {"334 actions: click", 100, 234, InsertCode::RightClick, kFull},
        {"334 actions: key", 100, 234, InsertCode::Key, kFull},
        {"333 actions: click", 100, 233, InsertCode::RightClick, kFits},
        {"336 actions: movement", 100, 236, InsertCode::MoveUp, kFull},
        {"335 actions: movement", 100, 235, InsertCode::MoveUp, kFits},
        {"336 actions: delay", L, 336 - L, InsertCode::Delay, kFull},
        {"336 actions, few keys: delay", 10, 326, InsertCode::Delay, kFull},
        // Both limits reached: the key-action limit is named.
        {"the limit in 336 actions: click", L, 336 - L, InsertCode::LeftClick, kKeys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool accepted = c.notice == kFits;
        MacroKey m = Filled(c.commands, c.delays);
        // Select the first action (a key press), so a delay insert adds a new delay after it.
        const MacroKey before = m;
        ScriptedDialogs dialogs;
        dialogs.delay = A::Delay(5);
        dialogs.key = A::Key(0x43, false);
        dialogs.movement = A::Movement(0xE6, -4);
        const InsertOutcome out = InsertReadyAction(&m, 0, c.code, dialogs);
        EXPECT_EQ(out.stored, accepted);
        EXPECT_EQ(out.notice, c.notice);
        if (!accepted) {
            // A refusal leaves the macro equal to its copy, the selection on 0 and no refresh, and
            // it comes before any dialog opens.
            EXPECT_EQ(m, before);
            EXPECT_EQ(out.selected, 0);
            EXPECT_FALSE(out.refresh);
            EXPECT_EQ(dialogs.delayCalls + dialogs.keyCalls + dialogs.movementCalls, 0);
        }
        // Accepted or not, the stored count matches the non-delays and ActionCount stays within
        // kMaxActions.
        EXPECT_EQ(m.MacroCommandActionNum, NonDelays(m));
        EXPECT_LE(m.ActionCount, MacroKey::kMaxActions);
    }
}

// The limit counts the steps the mouse gets as key actions, whatever count a file stored with
// the macro; and the stored count stays within what the library file reads back.
TEST(MacroActionInsert, TheKeyActionLimitCountsWhatTheMouseGets)
{
    constexpr unsigned L = MaxMouseMacroEvents;
    struct Case {
        const char* what;
        MacroKey macro;
        bool fits;
    };
    auto withCount = [](MacroKey m, unsigned stored) {
        m.MacroCommandActionNum = uint8_t(stored);
        return m;
    };
    // The code-0 action counts toward the limit, so with L - 1 presses before it the macro already
    // holds L key actions and the movement is refused.
    std::vector<A> oddDelay(L - 1, A::Key(0x41, false));
    oddDelay.push_back(A::FromBytes(0, 0, 0, 10)); // shown as a delay, sent as a key
    // The last case holds three keys but a stored count already at kMaxCommandActions; a movement
    // would raise that count past it, so it is refused as well.
    const Case cases[] = {
        {"the limit, stored as none", withCount(Filled(L, 0), 0), false},
        {"one below, stored as none", withCount(Filled(L - 1, 0), 0), true},
        {"one below, and a delay of code 0", Macro(oddDelay), false},
        {"few keys, stored as the most a file may hold", withCount(Filled(3, 0), MacroKey::kMaxCommandActions), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroKey m = c.macro;
        ScriptedDialogs dialogs;
        dialogs.movement = A::Movement(0xE5, 2);
        const InsertOutcome out = InsertReadyAction(&m, -1, InsertCode::MoveRight, dialogs);
        EXPECT_EQ(out.notice, c.fits ? EditNotice::None : EditNotice::CommandLimit);
        EXPECT_EQ(out.stored, c.fits);
        // A movement is a single action, so an accepted insert grows ActionCount by exactly one.
        EXPECT_EQ(m.ActionCount, c.macro.ActionCount + (c.fits ? 1 : 0));
    }
}

TEST(MacroActionInsert, NoMacroIsRefused)
{
    ScriptedDialogs dialogs;
    // Codes 0 to 8 are cast straight to InsertCode; with no macro each is refused with NoMacro
    // before any dialog opens.
    for (int code = 0; code <= 8; ++code) {
        const InsertOutcome out = InsertReadyAction(nullptr, -1, InsertCode(code), dialogs);
        EXPECT_EQ(out.notice, EditNotice::NoMacro);
        EXPECT_FALSE(out.stored);
    }
    EXPECT_EQ(dialogs.delayCalls + dialogs.keyCalls + dialogs.movementCalls, 0);
}

TEST(MacroActionInsert, DelayAfterADelayEditsItInsteadOfAddingOne)
{
    struct Case {
        const char* what;
        std::vector<A> start;
        int selected;
        std::optional<A> answer;
        std::vector<A> expected;
        int selectedAfter;
        bool stored;
    };
    const A d7 = A::Delay(7), d900 = A::Delay(900);
    // When the selected action is a delay, or nothing is selected and the last action is one, the
    // delay is edited in place and the selection stays where it was, -1 included; otherwise a new
    // delay goes in after the selection, or at index 0 of an empty list, and is selected if the
    // dialog answers OK.
    const Case cases[] = {
        {"after a delay, OK", {kPressA, d7, kReleaseA}, 1, d900, {kPressA, d900, kReleaseA}, 1, true},
        {"after a delay, Cancel", {kPressA, d7, kReleaseA}, 1, std::nullopt, {kPressA, d7, kReleaseA}, 1, false},
        {"nothing selected, list ends with a delay", {kPressA, d7}, -1, d900, {kPressA, d900}, -1, true},
        {"after a key, OK", {kPressA, kReleaseA}, 0, d900, {kPressA, d900, kReleaseA}, 1, true},
        {"after a key, Cancel", {kPressA, kReleaseA}, 0, std::nullopt, {kPressA, kReleaseA}, 0, false},
        {"at the top of an empty list, OK", {}, -1, d900, {d900}, 0, true},
        {"at the top of an empty list, Cancel", {}, -1, std::nullopt, {}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroKey m = Macro(c.start);
        ScriptedDialogs dialogs;
        dialogs.delay = c.answer;
        const uint8_t commands = m.MacroCommandActionNum;
        const InsertOutcome out = InsertReadyAction(&m, c.selected, InsertCode::Delay, dialogs);
        EXPECT_EQ(dialogs.delayCalls, 1);
        EXPECT_TRUE(out.refresh); // a delay insert or edit refreshes whatever the answer
        EXPECT_EQ(out.stored, c.stored);
        EXPECT_EQ(Actions(m), c.expected);
        EXPECT_EQ(out.selected, c.selectedAfter);
        EXPECT_EQ(m.MacroCommandActionNum, commands);
        // A new delay is offered at 100 ms, an existing one as it is.
        const bool edits = c.start.size() > 1 && c.start[c.selected < 0 ? c.start.size() - 1 : c.selected].IsDelay();
        EXPECT_EQ(dialogs.delayShown, edits ? d7 : A::Delay(100));
    }
}

TEST(MacroActionInsert, KeyTakesTheChosenCodeForPressAndRelease)
{
    struct Case {
        const char* what;
        std::optional<A> answer;
        std::vector<A> expected;
        int selectedAfter;
    };
    const A d50 = A::Delay(50);
    // A key insert has the shape of a click, press, 50 ms delay and release of the chosen code
    // after the selected action, with the release at index 3 selected.
    const Case cases[] = {
        {"OK with C", A::Key(0x43, false), {kPressB, A::Key(0x43, false), d50, A::Key(0x43, true), kReleaseB}, 3},
        // The dialog keeps bytes 1..3 and only sets the code; a release bit left in its answer
        // does not turn the press into a release.
        {"OK with a release", A::Key(0x43, true), {kPressB, A::Key(0x43, false), d50, A::Key(0x43, true), kReleaseB}, 3},
        {"Cancel", std::nullopt, {kPressB, kReleaseB}, 0},
        // Codes 0..7 are delays, not keys: taken as Cancel.
        {"a code below 8", A::Key(0x05, false), {kPressB, kReleaseB}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroKey m = Macro({kPressB, kReleaseB});
        ScriptedDialogs dialogs;
        dialogs.key = c.answer;
        const InsertOutcome out = InsertReadyAction(&m, 0, InsertCode::Key, dialogs);
        EXPECT_EQ(dialogs.keyCalls, 1);
        EXPECT_EQ(dialogs.keyShown, kPressA); // the dialog opens on an A press
        EXPECT_EQ(Actions(m), c.expected);
        EXPECT_EQ(out.selected, c.selectedAfter);
        // Stored is true only when the dialog answered OK with a usable code, which is when all
        // five actions are present.
        EXPECT_EQ(out.stored, c.answer && c.expected.size() == 5);
        EXPECT_EQ(m.MacroCommandActionNum, NonDelays(m));
        // The slot right after the last action is still default-constructed, so the edit left
        // nothing beyond the list.
        EXPECT_EQ(m.Actions[m.ActionCount], A{}); // nothing left behind the list
    }
}

TEST(MacroActionInsert, MovementsStartAsOneStepAndTakeTheDialogsAnswer)
{
    struct Case {
        InsertCode code;
        A offered;
    };
    // The dialog opens on a single step: byte 3 is 0xFF (-1) for left and up and 0x01 for right
    // and down, with code 0xE5 for the horizontal and 0xE6 for the vertical moves.
    const Case cases[] = {
        {InsertCode::MoveLeft, A::FromBytes(0xE5, 0, 0, 0xFF)},
        {InsertCode::MoveRight, A::FromBytes(0xE5, 0, 0, 0x01)},
        {InsertCode::MoveUp, A::FromBytes(0xE6, 0, 0, 0xFF)},
        {InsertCode::MoveDown, A::FromBytes(0xE6, 0, 0, 0x01)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        for (bool ok : {true, false}) {
            MacroKey m = Macro({kPressA});
            ScriptedDialogs dialogs;
            if (ok)
                dialogs.movement = A::FromBytes(0xE6, 0, 0, 0xF6);
            const InsertOutcome out = InsertReadyAction(&m, -1, c.code, dialogs);
            EXPECT_EQ(dialogs.movementShown, c.offered);
            EXPECT_EQ(dialogs.movementDirection, c.code);
            EXPECT_EQ(out.stored, ok);
            EXPECT_EQ(out.refresh, ok);
            // OK appends after the single action and selects index 1; Cancel keeps the selection
            // at -1 and asks for no refresh.
            EXPECT_EQ(out.selected, ok ? 1 : -1);
            const std::vector<A> expected =
                ok ? std::vector<A>{kPressA, A::FromBytes(0xE6, 0, 0, 0xF6)} : std::vector<A>{kPressA};
            EXPECT_EQ(Actions(m), expected);
            EXPECT_EQ(m.MacroCommandActionNum, NonDelays(m));
        }
    }
}

TEST(MacroActionDelete, SelectionAndCommandCount)
{
    struct Case {
        const char* what;
        std::vector<A> start;
        int selected;
        std::vector<A> expected;
        int selectedAfter;
    };
    const A d5 = A::Delay(5);
    // After a delete the selection stays on the same index when an action follows it, moves back
    // one when the last action went, and becomes -1 when the list is left empty.
    const Case cases[] = {
        {"the last of several", {kPressA, d5, kReleaseA}, 2, {kPressA, d5}, 1},
        {"a middle one", {kPressA, d5, kReleaseA}, 1, {kPressA, kReleaseA}, 1},
        {"the first", {kPressA, d5, kReleaseA}, 0, {d5, kReleaseA}, 0},
        {"the only one", {kPressA}, 0, {}, -1},
        {"the only delay", {d5}, 0, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroKey m = Macro(c.start);
        int selected = c.selected;
        EXPECT_TRUE(DeleteSelectedAction(&m, selected));
        EXPECT_EQ(Actions(m), c.expected);
        EXPECT_EQ(selected, c.selectedAfter);
        EXPECT_EQ(m.MacroCommandActionNum, NonDelays(m));
    }

    // Nothing to delete: no macro, no selection, a selection past the end.
    MacroKey m = Macro({kPressA});
    // Refusals leave both the macro and the selection as they were.
    for (int selected : {-1, 1, 7}) {
        int s = selected;
        EXPECT_FALSE(DeleteSelectedAction(&m, s));
        EXPECT_EQ(s, selected);
    }
    int s = 0;
    EXPECT_FALSE(DeleteSelectedAction(nullptr, s));
    EXPECT_EQ(Actions(m), std::vector<A>{kPressA});

    // A count already at 0 (as a file may bring it) does not wrap to 255.
    m.MacroCommandActionNum = 0;
    // s is still 0 after the refused nullptr call, so this deletes the single press, and the count
    // stays at 0 instead of going below it.
    EXPECT_TRUE(DeleteSelectedAction(&m, s));
    EXPECT_EQ(m.MacroCommandActionNum, 0);
}

TEST(MacroActionModify, TheDialogFitsTheAction)
{
    struct Case {
        const char* what;
        A action;
        int delayCalls, keyCalls;
        A answer;
        A expected;
    };
    const A d50 = A::Delay(50);
    // The dialog follows the action: codes 3 and 0 open the delay dialog, key codes the key
    // dialog, while the buttons 0xE0 and 0xE4, moves and the wheel open none and stay as they
    // were. A key answer whose code is below 8 is ignored.
    const Case cases[] = {
        {"delay", d50, 1, 0, A::Delay(600), A::Delay(600)},
        {"delay of code 0", A::FromBytes(0, 0, 1, 0), 1, 0, A::Delay(1), A::Delay(1)},
        {"key press", kPressA, 0, 1, A::Key(0x5A, false), A::Key(0x5A, false)},
        {"key release keeps its release bit", kReleaseA, 0, 1, A::Key(0x5A, true), A::Key(0x5A, true)},
        {"key answered with a code below 8", kPressA, 0, 1, A::Key(0x02, false), kPressA},
        {"left button", A::Key(0xE0, false), 0, 0, kPressB, A::Key(0xE0, false)},
        {"button 5", A::Key(0xE4, true), 0, 0, kPressB, A::Key(0xE4, true)},
        {"movement", A::Movement(0xE5, 3), 0, 0, kPressB, A::Movement(0xE5, 3)},
        {"wheel", A::Movement(0xE7, -1), 0, 0, kPressB, A::Movement(0xE7, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroKey m = Macro({kPressB, c.action});
        const uint8_t commands = m.MacroCommandActionNum;
        ScriptedDialogs dialogs;
        // Every dialog gets the same answer, so only the call counts tell which one was used.
        dialogs.delay = dialogs.key = dialogs.movement = c.answer;
        // In these cases the result is true exactly when the action changed.
        EXPECT_EQ(ModifySelectedAction(&m, 1, dialogs), c.expected != c.action);
        EXPECT_EQ(dialogs.delayCalls, c.delayCalls);
        EXPECT_EQ(dialogs.keyCalls, c.keyCalls);
        EXPECT_EQ(dialogs.movementCalls, 0);
        EXPECT_EQ(Actions(m), (std::vector<A>{kPressB, c.expected}));
        EXPECT_EQ(m.MacroCommandActionNum, commands);
    }
    MacroKey m = Macro({kPressA});
    ScriptedDialogs dialogs;
    dialogs.key = kPressB;
    // A selection of -1 or past the end, or no macro, returns false without opening the key
    // dialog.
    EXPECT_FALSE(ModifySelectedAction(&m, -1, dialogs));
    EXPECT_FALSE(ModifySelectedAction(&m, 1, dialogs));
    EXPECT_FALSE(ModifySelectedAction(nullptr, 0, dialogs));
    EXPECT_EQ(dialogs.keyCalls, 0);
}

TEST(MacroActionValues, DelayDialog)
{
    struct Case {
        std::u16string text;
        uint32_t ms;
    };
    // DelayFromText skips leading spaces, takes a '+', reads digits up to the first other
    // character, gives 0 for empty, non-numeric or negative text and caps at 15300000 ms; every
    // result has code 3.
    const Case cases[] = {
        {u"250", 250},         {u"", 0},           {u"abc", 0},
        {u"  +42x", 42},       {u"-5", 0},         {u"15300000", 15300000},
        {u"20000000", 15300000}, {u"99999999999999999999", 15300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        const A a = DelayFromText(c.text);
        EXPECT_EQ(a.Code(), 3);
        EXPECT_EQ(a.DelayMs(), c.ms);
    }
    // Bytes 1 to 3 hold the milliseconds big-endian: 0xE975A0 is 15300000, the cap 20000000 is cut
    // to. DelayDialogText reads the same three bytes of an action with code 0, so 0x010002 shows
    // as 65538.
    EXPECT_EQ(DelayFromText(u"20000000"), A::FromBytes(0x03, 0xE9, 0x75, 0xA0));
    EXPECT_EQ(DelayDialogText(A::FromBytes(0x00, 0x01, 0x00, 0x02)), u"65538");
}

TEST(MacroActionValues, MovementDialog)
{
    struct Case {
        std::u16string text;
        InsertCode direction;
        A expected;
    };
    // The typed count is clamped to 1..127 and stored in byte 3, negated for up and left as a
    // two's-complement byte: 10 gives 0x0A or 0xF6 (-10), 500 gives 0x7F or 0x81 (-127), and 0, -9
    // or empty text give 1. Up and down take code 0xE6, left and right 0xE5, whatever the starting
    // action.
    const Case cases[] = {
        {u"10", InsertCode::MoveUp, A::FromBytes(0xE6, 0, 0, 0xF6)},
        {u"10", InsertCode::MoveDown, A::FromBytes(0xE6, 0, 0, 0x0A)},
        {u"10", InsertCode::MoveLeft, A::FromBytes(0xE5, 0, 0, 0xF6)},
        {u"10", InsertCode::MoveRight, A::FromBytes(0xE5, 0, 0, 0x0A)},
        {u"0", InsertCode::MoveRight, A::FromBytes(0xE5, 0, 0, 0x01)},
        {u"", InsertCode::MoveRight, A::FromBytes(0xE5, 0, 0, 0x01)},
        {u"-9", InsertCode::MoveRight, A::FromBytes(0xE5, 0, 0, 0x01)},
        {u"500", InsertCode::MoveRight, A::FromBytes(0xE5, 0, 0, 0x7F)},
        {u"500", InsertCode::MoveLeft, A::FromBytes(0xE5, 0, 0, 0x81)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text) + " " + std::to_string(int(c.direction)));
        EXPECT_EQ(MovementFromText(c.text, c.direction, A::FromBytes(0xE5, 0, 0, 1)), c.expected);
    }
    // Byte 1 of the edited action is kept.
    EXPECT_EQ(MovementFromText(u"3", InsertCode::MoveDown, A::FromBytes(0xE6, 0x80, 0, 1)),
              A::FromBytes(0xE6, 0x80, 0, 3));
    // The dialog shows the size of the step without its sign: 0xF6, read as -10, shows 10, and
    // 0xFF shows 1.
    EXPECT_EQ(MovementDialogText(A::FromBytes(0xE6, 0, 0, 0xF6), InsertCode::MoveUp), u"10");
    EXPECT_EQ(MovementDialogText(A::FromBytes(0xE5, 0, 0, 0x05), InsertCode::MoveRight), u"5");
    EXPECT_EQ(MovementDialogText(A::FromBytes(0xE5, 0, 0, 0xFF), InsertCode::MoveLeft), u"1");
}

TEST(MacroActionValues, RepeatCountBox)
{
    struct Case {
        std::u16string text;
        uint8_t value;
        std::optional<std::u16string> replacement;
    };
    // The value is kept within 1..255; replacement holds the text to put back in the box when the
    // typed text gave a value outside that range or no number, while 12ab yields 12 with no
    // replacement.
    const Case cases[] = {
        {u"7", 7, std::nullopt},      {u"255", 255, std::nullopt}, {u"300", 255, u"255"},
        {u"256", 255, u"255"},        {u"", 1, u"1"},              {u"0", 1, u"1"},
        {u"-4", 1, u"1"},             {u"12ab", 12, std::nullopt}, {u"x", 1, u"1"},
        {u"99999999999999", 255, u"255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        const RepeatCount r = RepeatCountFromText(c.text);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.replacement, c.replacement);
    }
}

TEST(MacroActionValues, RowTextAndIcon)
{
    struct Case {
        A action;
        std::u16string text;
        ActionIcon icon;
    };
    // Codes 3 and 0 show bytes 1 to 3 as milliseconds with the Delay icon, 0x0001F4 being 500. For
    // 0xE5, 0xE6 and 0xE7 byte 3 is signed, so a negative value reads as Left, Up or Wheel Up with
    // its magnitude (0x80 is Left 128) and zero as Down, always with the Press icon. Other codes
    // show a key name, with Release when byte 1 has its top bit set (0x81) and Press when it does
    // not (0x7F).
    const Case cases[] = {
        {A::FromBytes(0x03, 0x00, 0x01, 0xF4), u"500ms", ActionIcon::Delay},
        {A::FromBytes(0x00, 0xFF, 0xFF, 0xFF), u"16777215ms", ActionIcon::Delay},
        {A::FromBytes(0xE5, 0, 0, 0x7F), u"Move Right 127", ActionIcon::Press},
        {A::FromBytes(0xE5, 0, 0, 0x81), u"Move Left 127", ActionIcon::Press},
        {A::FromBytes(0xE5, 0, 0, 0x80), u"Move Left 128", ActionIcon::Press},
        {A::FromBytes(0xE6, 0, 0, 0xF6), u"Move Up 10", ActionIcon::Press},
        {A::FromBytes(0xE6, 0, 0, 0x00), u"Move Down 0", ActionIcon::Press},
        {A::FromBytes(0xE7, 0, 0, 0xFF), u"Wheel Up 1", ActionIcon::Press},
        {A::FromBytes(0xE7, 0, 0, 0x02), u"Wheel Down 2", ActionIcon::Press},
        {A::Key(0xE0, true), u"L Key", ActionIcon::Release},
        {A::FromBytes(0xE1, 0x7F, 0, 0), u"R Key", ActionIcon::Press},
        {A::FromBytes(0x41, 0x81, 0, 0), u"A", ActionIcon::Release},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(ActionRowText(c.action), c.text);
        EXPECT_EQ(ActionRowIcon(c.action), c.icon);
    }
}
