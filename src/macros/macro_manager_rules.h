// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The library edits of the macro manager, without its window: new macros and folders, renaming,
// deleting with the check against the current profile's buttons, the items of the tree menu, and
// the loop mode and repeat count of the current macro. Each says which notice the user is owed;
// the window shows it and asks its questions (names, the delete confirmation) before calling.

#include "data/macro_types.h"
#include "data/profile_record.h"
#include "macros/macro_library.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexmo {

enum class ManagerNotice {
    None,
    EmptyName,       // 242
    NameExists,      // 241
    NothingSelected, // 233
    InUse,           // 257
};

// Adds a macro (or a folder) named `name` where the selection leads. A selected folder is opened
// so that the new item shows, also when it had no room left. On success the selection moves to
// the new item. No room gives no notice and leaves the selection.
ManagerNotice AddNamedItem(MacroLibrary& library, const std::u16string& name, MacroLocation& selection,
                           bool folder);

// Renames the selected item (the rename dialog has already made sure the name changed). The name
// must not be empty nor taken among the item's siblings. A macro's own name follows its item's.
ManagerNotice RenameItem(MacroLibrary& library, const MacroLocation& selection, const std::u16string& name);

// Whether a button of the profile uses a macro that is the item or lies below it.
bool ItemUsedByProfile(const MacroLibrary& library, const MacroLocation& selection, const ProfileRecord& profile);

// The checks before the confirmation question: something must be selected.
ManagerNotice CanDeleteItem(const MacroLibrary& library, const MacroLocation& selection);
// After the user confirmed: refused for an item in use by the profile (none: no profile to
// check); otherwise deletes it and clears the selection.
ManagerNotice DeleteConfirmedItem(MacroLibrary& library, MacroLocation& selection, const ProfileRecord* profile);

// The library as the manager found it, kept so that its Cancel can put everything back.
class LibraryCheckpoint {
public:
    explicit LibraryCheckpoint(const MacroLibrary& library);

    // Whether an item was added, removed, renamed, moved or had its macro edited since. Which
    // folders stand open does not count: browsing the tree is no change worth asking about.
    bool Differs(const MacroLibrary& library) const;
    // Puts back every item as it was, each macro with its own identity, so a button that
    // pointed at a macro deleted meanwhile finds it again. The identity counter keeps its
    // higher value: an identity handed out meanwhile is never handed out twice.
    void Restore(MacroLibrary& library) const;

private:
    MacroLibrary kept_;
};

// Commands of the tree menu, by item id (1..8, command = id - 1).
enum class TreeCommand : int {
    NewMacro = 0,
    NewFolder = 1,
    ExportMacro = 2,
    ImportMacro = 3,
    Rename = 4,
    Delete = 5,
    ImportItems = 6,
    ExportItems = 7,
};
// The menu's item ids for the selected item: rename and delete need an item, exporting a macro
// needs a macro.
std::vector<int> TreeMenuItemIds(const MacroLibrary& library, const MacroLocation& selection);

// Loop modes and the radio-state bits that show them.
inline constexpr std::uint32_t kRadioLoopOnce = 0x2000;   // loop mode 1 (2031)
inline constexpr std::uint32_t kRadioLoopHeld = 0x4000;   // loop mode 4 (2032)
inline constexpr std::uint32_t kRadioLoopCount = 0x8000;  // loop mode 2 (2033)
inline constexpr std::uint32_t kRadioLoopBits = kRadioLoopOnce | kRadioLoopHeld | kRadioLoopCount;

// The radio bits for a macro's loop mode (none for no macro or an unknown mode).
std::uint32_t RadioBitsForLoop(const MacroKey* macro);
// The loop mode a radio state chooses, or none when no loop bit is set.
std::optional<std::uint8_t> LoopTypeFromRadio(std::uint32_t radioState);

// What the repeat count box shows for the current macro: hidden, shown with a text, or left as
// it is (a loop mode the manager does not know).
struct CountBox {
    enum class Show { Hide, Text, Unchanged } show = Show::Hide;
    std::u16string text;
};
CountBox CountBoxFor(const MacroKey* macro);

} // namespace vexmo
