// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Why a file handed to vexmoctl cannot be read. The file readers only say yes or no; a user
// told "cannot read" of a file that is there wants to know whether it is the name, the
// permissions, the size or the contents.

#include <cstdint>
#include <string>

namespace vexmo::ctl {

// What keeps `path` from being read as an input of at most `maxBytes`: "there is no such
// file", "it is a directory", "it may not be read (Permission denied)", "it is 2000000 bytes,
// more than ...". Empty when it is a regular file that opens for reading and is not too large,
// so that a reader failing on it has found its contents malformed.
std::string InputFileProblem(const std::string& path, std::uint64_t maxBytes);

} // namespace vexmo::ctl
