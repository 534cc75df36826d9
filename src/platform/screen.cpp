// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace vexmo {

QRect WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a fixed rectangle is returned, so callers always get a non-empty
    // area.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1127, 740);
}

QRect WorkAreaAt(const QPoint& globalPoint)
{
    // screenAt gives null for a point outside every screen, for example in a gap between monitors
    // of different sizes.
    if (const QScreen* screen = QGuiApplication::screenAt(globalPoint))
        return screen->availableGeometry();
    return WorkArea();
}

QSize FullScreenSize()
{
    return WorkArea().size();
}

float ScreenDpiRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // For example, 144 logical DPI gives 1.5; without a primary screen the ratio is 1.
    return screen ? static_cast<float>(screen->logicalDotsPerInchX() / 96.0) : 1.0f;
}

void DisableToolkitScaling()
{
    // Clearing the factor variables as well keeps a user's own settings from scaling the windows
    // again.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

} // namespace vexmo
