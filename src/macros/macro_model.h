// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The process-wide macro libraries and selections. All of them belong to the UI thread.

#include "data/macro_types.h"
#include "data/profile_record.h"
#include "macros/macro_library.h"

#include <span>

namespace vexmo {

// The library the user edits and that is saved to the library file.
extern MacroLibrary MainMacroLibrary;
// Import files are read into this one before their items are copied into the main library.
extern MacroLibrary StagingLibrary;
// The item last selected in a macro tree list, shared by the macro dialogs and the main window.
extern MacroLocation CurrentMacroSelection;
// The stored selection of the last file read into StagingLibrary.
extern MacroLocation LoadedSelection;

// Raises the library's NextMacroKeyIndex above every macro identity the profiles' buttons hold
// (the slot's own and its macro copy's). A library file that was lost or could not be read
// starts the counter again at 1 while the profiles still play macros 1..n, and a new macro must
// not take an identity a button already plays. An identity of 0xFFFFFFFF leaves no room above
// it and is passed over.
void RaiseCounterAboveProfiles(MacroLibrary& library, std::span<const ProfileRecord> profiles);

} // namespace vexmo
