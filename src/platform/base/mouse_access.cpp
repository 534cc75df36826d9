// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/mouse_access.h"

#include <sys/stat.h>

namespace vexmo {

// Tries each folder in turn and stops at the first one that holds the rule, so an empty list gives
// false.
bool MouseRuleInstalled(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        struct stat st;
        // Only a regular file counts. A folder that is missing or unreadable (stat fails), or an
        // entry of that name that is not a regular file, is passed over and the next folder is
        // tried.
        if (::stat((folder + "/" + kMouseRuleFileName).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return true;
    }
    return false;
}

std::string MouseAccessDeniedText(bool ruleInstalled)
{
    // With the rule in place, permission alone is not the cause, so the text points to a replug or
    // to a session that is not at the seat.
    if (ruleInstalled) {
        return "the mouse was found but may not be opened, although the udev rule that gives the "
               "seat's user access is installed.\n"
               "Likely causes: the mouse (or its receiver) was plugged in before the rule came, so "
               "unplug and replug it; or this session is not the active one at the seat (a remote "
               "login, or another user's session in front).\n"
               "`vexmoctl info` says what it finds; `getfacl /dev/hidrawN` shows who may open a node.";
    }
    // Without the rule, the text gives the install commands and the replug the rule needs to take
    // effect.
    return "the mouse was found but may not be opened: its hidraw nodes belong to root.\n"
           "Install the udev rule once (README.md, \"Using the real mouse\"):\n"
           "  sudo install -m 644 packaging/70-vexmo.rules /etc/udev/rules.d/\n"
           "  sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw\n"
           "then unplug and replug the mouse (or its receiver).";
}

} // namespace vexmo
