// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vexmo {

// The work area of the primary screen in device pixels (Qt's own scaling is off): the screen
// less the desktop's panels, as the window manager reports it. This is the area the window's
// scale is chosen for and the window is centred in.
QRect WorkArea();
// The work area of the screen that holds `globalPoint` (the primary screen's when none does):
// where a window on that screen may place its pop-ups.
QRect WorkAreaAt(const QPoint& globalPoint);
// The size of WorkArea(): W and H of the scale and centring rules.
QSize FullScreenSize();
// Horizontal logical DPI of the primary screen / 96.
float ScreenDpiRatio();
// Called before the QApplication exists: one logical pixel is one device pixel, so that UiScale
// alone scales the design.
void DisableToolkitScaling();

} // namespace vexmo
