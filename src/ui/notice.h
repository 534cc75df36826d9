// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the main window and its dialogs run a modal window: through the main window's runner
// (which tests replace to answer dialogs without a modal loop), or exec() without one.

#include <QDialog>

#include <functional>

namespace vexmo {

using ModalRunner = std::function<int(QDialog&)>;

// Runs `dialog` modally with `runner`, or exec() when none is set.
int RunModalWith(const ModalRunner& runner, QDialog& dialog);

// The attention window with language text `text` as its message, modally.
int ShowNotice(const ModalRunner& runner, int text, QWidget* owner);

} // namespace vexmo
