// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Editing the action list of one macro: modifying the selected action, deleting it, and inserting
// the ready-made actions of the insert menu. The dialogs that ask the user for a value are
// behind ActionDialogs, so the rules run without any window.
//
// MacroCommandActionNum counts the actions that are not delays. Every operation here keeps it
// equal to the number of such actions it adds or removes, and an insert either goes in whole or
// not at all: no press is ever left without its release.

#include "data/macro_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexmo {

// Codes chosen in the insert menu (item id - 1).
enum class InsertCode : int {
    LeftClick = 0,
    RightClick = 1,
    MiddleClick = 2,
    Delay = 3,
    Key = 4,
    MoveLeft = 5,
    MoveRight = 6,
    MoveUp = 7,
    MoveDown = 8,
};

// The value dialogs. Each returns true for OK, with `action` rewritten; false for Cancel, with
// `action` to be ignored.
class ActionDialogs {
public:
    virtual ~ActionDialogs() = default;
    virtual bool EditDelay(MacroAction& action) = 0;
    virtual bool EditKey(MacroAction& action) = 0;
    // `direction` is the insert code 5..8 of the movement.
    virtual bool EditMovement(MacroAction& action, InsertCode direction) = 0;
};

// What the caller must tell the user.
enum class EditNotice {
    None,
    NoMacro,      // an insert with no macro selected
    CommandLimit, // the insert would pass the key actions the mouse takes (MaxMouseMacroEvents)
    ActionLimit,  // the insert would pass the 336-action capacity (delays count too)
};

struct InsertOutcome {
    EditNotice notice = EditNotice::None;
    // Something was stored in the list.
    bool stored = false;
    // The owner refreshes and scrolls the list to its end (every stored insert and every delay
    // insert or delay edit, whatever the dialog answered).
    bool refresh = false;
    // The selected action afterwards (-1: none).
    int selected = -1;
};

// Opens the dialog that fits the selected action and stores its answer. Mouse buttons,
// movements and the wheel are not edited here. True when the action changed. A key answer with
// a code below 8 would turn the key into a delay behind the command count's back, so it is taken
// as Cancel.
bool ModifySelectedAction(MacroKey* macro, int selected, ActionDialogs& dialogs);

// Deletes the selected action; `selected` becomes the action now in its place, the new last one
// when the last was deleted, or -1 when none is left. False when there was nothing to delete.
bool DeleteSelectedAction(MacroKey* macro, int& selected);

// Inserts a ready-made action after the selected one (at the end when none is selected).
InsertOutcome InsertReadyAction(MacroKey* macro, int selected, InsertCode code,
                                ActionDialogs& dialogs);

// ---- values of the action dialogs ---------------------------------------------------------------

inline constexpr uint32_t kMaxDialogDelayMs = 15300000;

// Leading blanks and one sign, then digits up to the first other character; no digits give 0.
// Magnitudes saturate instead of overflowing.
int64_t ReadLeadingDecimal(std::u16string_view text);

// The delay dialog's answer: the number typed, 0 for a negative one, at most 15 300 000 ms.
MacroAction DelayFromText(std::u16string_view text);
std::u16string DelayDialogText(MacroAction action);

// The movement dialog's answer for direction 5..8: the amount clamped to 1..127, byte 1 kept.
MacroAction MovementFromText(std::u16string_view text, InsertCode direction, MacroAction original);
std::u16string MovementDialogText(MacroAction action, InsertCode direction);

// The repeat count box: the value to store and, when the box must show something else, the text
// that replaces what was typed. 256 or more gives 255, 0 (or a negative number) gives 1.
struct RepeatCount {
    uint8_t value = 1;
    std::optional<std::u16string> replacement;
};
RepeatCount RepeatCountFromText(std::u16string_view text);

// The text of an action list row.
std::u16string ActionRowText(MacroAction action);

// Which icon an action list row shows.
enum class ActionIcon { Delay, Press, Release };
ActionIcon ActionRowIcon(MacroAction action);

} // namespace vexmo
