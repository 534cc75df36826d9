// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How a modal run of a skinned dialog ends, and the keys every dialog answers unless it says
// otherwise: Enter ends it with OK, Escape with cancel.

#include <QKeyEvent>

namespace vexmo {

// Results of a dialog's modal run.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// kIdOk for Enter (main or keypad), kIdCancel for Escape, 0 for any other key or a key that
// comes with Alt.
int DialogKeyResult(const QKeyEvent& event);

} // namespace vexmo
