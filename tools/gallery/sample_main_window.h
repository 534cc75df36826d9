// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's real main window for pictures and benchmarks: brought up as the program does,
// at a chosen scale, without a mouse, on a scratch data folder so that nobody's settings are read
// or written.

#include "gui/main/vexmo_dlg.h"

#include <QString>

#include <memory>

namespace vexmo::gallery {

// `moduleFolder` holds skins/ and config/ and ends in '/'; `scale` is 1, 1.5 or 2. The program
// resources must be initialised.
std::unique_ptr<CVexmoDlg> OpenSampleMainWindow(const QString& moduleFolder, float scale);

} // namespace vexmo::gallery
