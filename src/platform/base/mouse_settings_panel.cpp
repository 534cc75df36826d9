// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/mouse_settings_panel.h"

#include <algorithm>
#include <cctype>

namespace vexmo {

namespace {

// One row of the table: the names a desktop matches and its panel commands, best first.
struct Desktop {
    // Lower-case names the desktop goes by in XDG_CURRENT_DESKTOP or DESKTOP_SESSION.
    std::vector<std::string_view> names;
    std::vector<PanelCommand> panels;
};

const std::vector<Desktop>& Desktops()
{
    // Built once, on the first call. The order of the rows is the order of the fallback list in
    // MouseSettingsCandidates, and the order within a row is the order in which that desktop's
    // commands are tried.
    static const std::vector<Desktop> desktops = {
        {{"gnome", "unity", "ubuntu", "gnome-classic", "gnome-flashback"},
         {{"gnome-control-center", {"mouse"}}}},
        {{"budgie", "budgie-desktop"},
         {{"budgie-control-center", {"mouse"}}, {"gnome-control-center", {"mouse"}}}},
        {{"kde", "plasma", "plasmawayland", "plasmax11"},
         {{"systemsettings", {"kcm_mouse"}},
          {"kcmshell6", {"kcm_mouse"}},
          {"systemsettings5", {"mouse"}},
          {"kcmshell5", {"mouse"}}}},
        {{"xfce", "xfce4", "xubuntu"}, {{"xfce4-mouse-settings", {}}}},
        {{"x-cinnamon", "cinnamon", "cinnamon2d"}, {{"cinnamon-settings", {"mouse"}}}},
        {{"mate"}, {{"mate-mouse-properties", {}}}},
        {{"lxqt"}, {{"lxqt-config-input", {}}}},
        {{"lxde", "lxde-pi"}, {{"lxinput", {}}}},
    };
    return desktops;
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    // Each char goes through unsigned char, because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The panels of the desktops named in `list`, in the list's order, each command once.
std::vector<PanelCommand> PanelsOf(std::string_view list)
{
    std::vector<PanelCommand> out;
    std::size_t start = 0;
    // The test is `<=` so that the name after the last ':' is still read. "ubuntu:GNOME" (size 12)
    // gives "ubuntu" (0..6), then "gnome" (7..12), and then start is 13 and the loop ends. Both
    // names map to the GNOME row, so gnome-control-center is added once.
    while (start <= list.size()) {
        // find gives npos when no ':' is left, and min clamps that to the end of the list.
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string name = Lower(list.substr(start, end - start));
        for (const Desktop& desktop : Desktops()) {
            // Empty names come from an empty list, from "::", or from a leading or trailing ':'.
            // They match no row.
            if (name.empty() || std::find(desktop.names.begin(), desktop.names.end(), name) == desktop.names.end())
                continue;
            for (const PanelCommand& panel : desktop.panels) {
                // When a command is already in the list, its first place is kept.
                if (std::find(out.begin(), out.end(), panel) == out.end())
                    out.push_back(panel);
            }
        }
        start = end + 1;
    }
    return out;
}

} // namespace

std::vector<PanelCommand> MouseSettingsCandidates(std::string_view currentDesktop, std::string_view desktopSession)
{
    // DESKTOP_SESSION is read only when XDG_CURRENT_DESKTOP matches no known desktop.
    std::vector<PanelCommand> panels = PanelsOf(currentDesktop);
    if (panels.empty())
        panels = PanelsOf(desktopSession);
    if (!panels.empty())
        return panels;
    // No known desktop: every command of every row, in table order, each once.
    // gnome-control-center, listed under both GNOME and Budgie, appears once.
    for (const Desktop& desktop : Desktops()) {
        for (const PanelCommand& panel : desktop.panels) {
            if (std::find(panels.begin(), panels.end(), panel) == panels.end())
                panels.push_back(panel);
        }
    }
    return panels;
}

std::optional<PanelCommand> ChooseMouseSettingsPanel(std::string_view currentDesktop,
                                                     std::string_view desktopSession,
                                                     const std::function<bool(const std::string&)>& exists)
{
    for (const PanelCommand& panel : MouseSettingsCandidates(currentDesktop, desktopSession)) {
        // An empty `exists` takes no candidate, so the result is then none.
        if (exists && exists(panel.program))
            return panel;
    }
    return std::nullopt;
}

} // namespace vexmo
