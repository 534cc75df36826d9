// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the program finds its installed data and keeps the user's files.

#include <string>

namespace vexmo {

// The folder holding skins/ and the installed config/ data, ending in '/': beside the executable
// in the build tree, <prefix>/share/vexmo/ after installation.
std::u16string FindModuleFolder();

// $XDG_CONFIG_HOME (default ~/.config) + "/QuorvaneData20230718A/"; the folder and its "config"
// subfolder are created when missing. Creation failures are ignored: the file code then falls
// back to defaults on its own.
std::u16string PrepareDataFolder();

// Puts the installed data files of ModuleFolder/config/ into DataFolder/config/, the way an
// installer would: a file missing there is copied, and a language file whose copy differs from
// the installed one is replaced by it, so that texts added by a newer version reach users who
// ran an older one. "LanSetting.ini" is the user's language choice: it is only ever written
// when missing. Every copy replaces its target as a whole.
void InstallDataFiles(const std::u16string& moduleFolder, const std::u16string& dataFolder);

} // namespace vexmo
