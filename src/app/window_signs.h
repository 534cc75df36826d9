// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Tells the end-to-end tests (core/test_signs.h) when a top-level window of the program is on
// the screen ("shown <class>", at its first paint after being shown, when the server has mapped
// it) and when it has gone ("hidden <class>"; a minimised window has not gone).

namespace vexmo {

// Installs the watch on the application when the signs are wanted; does nothing otherwise.
void InstallWindowSigns();

} // namespace vexmo
