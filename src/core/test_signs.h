// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Signs for the end-to-end tests: when VEXMO_TEST_SIGNS names a file, the program appends a line
// to it at the moments a test needs to wait for (a window mapped or gone, a recording started),
// so that a test waits for the moment itself instead of for a guessed time. Without the variable
// nothing is written and nothing is kept open.

#include <string_view>

namespace vexmo {

// True when the signs go somewhere.
bool TestSignsWanted();

// Appends `line` and a newline to the signs file, whole, in one write.
void TestSign(std::string_view line);

} // namespace vexmo
