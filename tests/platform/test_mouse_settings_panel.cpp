// SPDX-License-Identifier: GPL-2.0-or-later
// Which program opens the mouse settings of the running desktop.

#include "platform/base/mouse_settings_panel.h"

#include <gtest/gtest.h>

#include <set>

using namespace vexmo;

namespace {

std::vector<std::string> Programs(const std::vector<PanelCommand>& panels)
{
    std::vector<std::string> out;
    for (const PanelCommand& p : panels)
        out.push_back(p.program);
    return out;
}

} // namespace

TEST(MouseSettingsPanel, EachDesktopGetsItsOwnPanels)
{
    struct Case {
        const char* desktop;
        const char* session;
        std::vector<std::string> programs;
    };
    const std::vector<std::string> kde = {"systemsettings", "kcmshell6", "systemsettings5", "kcmshell5"};
    const Case cases[] = {
        {"GNOME", "", {"gnome-control-center"}},
        {"ubuntu:GNOME", "", {"gnome-control-center"}},
        {"Budgie:GNOME", "", {"budgie-control-center", "gnome-control-center"}},
        {"KDE", "", kde},
        {"kde", "", kde},
        {"XFCE", "", {"xfce4-mouse-settings"}},
        {"X-Cinnamon", "", {"cinnamon-settings"}},
        {"MATE", "", {"mate-mouse-properties"}},
        {"LXQt", "", {"lxqt-config-input"}},
        {"LXDE", "", {"lxinput"}},
        // An unknown name before a known one does not hide it.
        {"Deepin:XFCE", "", {"xfce4-mouse-settings"}},
        // Without XDG_CURRENT_DESKTOP, DESKTOP_SESSION tells.
        {"", "plasma", kde},
        {"", "xfce", {"xfce4-mouse-settings"}},
        // A desktop set, even if unknown, beats the session of another one: the unknown desktop
        // falls back to every panel.
        {"", "", {"gnome-control-center", "budgie-control-center", "systemsettings", "kcmshell6", "systemsettings5",
                  "kcmshell5", "xfce4-mouse-settings", "cinnamon-settings", "mate-mouse-properties",
                  "lxqt-config-input", "lxinput"}},
        {"::", "", {"gnome-control-center", "budgie-control-center", "systemsettings", "kcmshell6", "systemsettings5",
                    "kcmshell5", "xfce4-mouse-settings", "cinnamon-settings", "mate-mouse-properties",
                    "lxqt-config-input", "lxinput"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Programs(MouseSettingsCandidates(c.desktop, c.session)), c.programs)
            << "desktop '" << c.desktop << "' session '" << c.session << "'";
    // The arguments that open the mouse page.
    EXPECT_EQ(MouseSettingsCandidates("GNOME", "").front().arguments, std::vector<std::string>{"mouse"});
    EXPECT_EQ(MouseSettingsCandidates("KDE", "").front().arguments, std::vector<std::string>{"kcm_mouse"});
    EXPECT_TRUE(MouseSettingsCandidates("XFCE", "").front().arguments.empty());
}

TEST(MouseSettingsPanel, TheFirstInstalledPanelIsChosen)
{
    struct Case {
        const char* desktop;
        std::set<std::string> installed;
        const char* chosen; // nullptr: none
    };
    const Case cases[] = {
        {"KDE", {"kcmshell6", "systemsettings5"}, "kcmshell6"},
        {"KDE", {"kcmshell5"}, "kcmshell5"},
        // A known desktop never gets another desktop's panel.
        {"XFCE", {"gnome-control-center"}, nullptr},
        {"GNOME", {}, nullptr},
        // An unknown desktop takes whichever panel is there.
        {"Hyprland", {"lxqt-config-input", "mate-mouse-properties"}, "mate-mouse-properties"},
        {"Hyprland", {}, nullptr},
    };
    for (const Case& c : cases) {
        const auto panel = ChooseMouseSettingsPanel(c.desktop, "", [&](const std::string& program) {
            return c.installed.count(program) != 0;
        });
        if (c.chosen) {
            ASSERT_TRUE(panel.has_value()) << c.desktop;
            EXPECT_EQ(panel->program, c.chosen) << c.desktop;
        } else {
            EXPECT_FALSE(panel.has_value()) << c.desktop;
        }
    }
    EXPECT_FALSE(ChooseMouseSettingsPanel("GNOME", "", nullptr).has_value());
}
