// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A file of the user's that could not be read is about to be replaced (by defaults, or by the
// part of it that was read): a copy is kept beside it first, so nothing of theirs is lost
// without a trace, and the window can say so once.

#include <string>
#include <vector>

namespace vexmo {

// `path` + ".unreadable".
std::u16string UnreadableCopyPath(const std::u16string& path);

// Copies the regular, non-empty file at `path` to UnreadableCopyPath(path), replacing an older
// copy as a whole, readable by the user alone, and remembers `path` for TakeFilesKeptAside.
// False when there was nothing to keep, the copy already kept holds the same bytes (the user
// was told at an earlier start), or the copy could not be made.
bool KeepUnreadableCopy(const std::u16string& path);

// The files kept aside since the last call, in order; the list is emptied.
std::vector<std::u16string> TakeFilesKeptAside();

} // namespace vexmo
