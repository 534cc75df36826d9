// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the user's files live, worked out without creating anything, so that a tool that only
// reads them leaves no folders behind.

#include <string>
#include <vector>

namespace vexmo {

// $XDG_CONFIG_HOME (default ~/.config; a relative value counts as unset) +
// "/QuorvaneData20230718A/".
std::u16string DataFolderPath();

// Creates `folder` (UTF-8, with any missing parents) and its "config" subfolder, readable by the
// user alone: the files in it hold the user's profiles and recorded keystrokes. Then takes the
// group's and others' permissions away from the folder, its subfolders and the files in them
// (links are left alone: they may point anywhere). Returns the paths whose mode was narrowed.
std::vector<std::string> MakeDataFolderPrivate(const std::string& folder);

} // namespace vexmo
