// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Opens the mouse settings of the running desktop in their own process.

#include "platform/base/mouse_settings_panel.h"

#include <QProcessEnvironment>

#include <optional>

namespace vexmo {

enum class MouseSettingsLaunch {
    Started,     // the panel's program was started and left to run on its own
    NotFound,    // no panel of this desktop is installed
    StartFailed, // the panel was found but could not be started
};

// The panel for the desktop that `environment` describes (XDG_CURRENT_DESKTOP, DESKTOP_SESSION),
// looked for along its PATH; none when no panel is installed.
std::optional<PanelCommand> FindMouseSettingsPanel(const QProcessEnvironment& environment);

// Finds the panel and starts it detached, with `environment`.
MouseSettingsLaunch OpenDesktopMouseSettings(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace vexmo
