// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which program opens the mouse settings of the running desktop.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexmo {

struct PanelCommand {
    std::string program;
    std::vector<std::string> arguments;

    friend bool operator==(const PanelCommand&, const PanelCommand&) = default;
};

// The commands worth trying, best first. `currentDesktop` is XDG_CURRENT_DESKTOP (names separated
// by ':', in the desktop's own order, compared without regard to case); when it names no desktop
// we know, `desktopSession` (DESKTOP_SESSION) is looked at the same way. A known desktop gives
// only its own panels: another desktop's panel would change settings this desktop ignores. An
// unknown or unset desktop gives every panel we know (GNOME, KDE Plasma, Xfce, Cinnamon, MATE,
// LXQt, LXDE).
std::vector<PanelCommand> MouseSettingsCandidates(std::string_view currentDesktop, std::string_view desktopSession);

// The first candidate whose program `exists` finds; none when no candidate is installed.
std::optional<PanelCommand> ChooseMouseSettingsPanel(std::string_view currentDesktop,
                                                     std::string_view desktopSession,
                                                     const std::function<bool(const std::string&)>& exists);

} // namespace vexmo
