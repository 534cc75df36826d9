// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the user is told when the mouse's hidraw nodes are there but this user may not open them.
// The likely cause depends on whether the udev rule that gives the seat's user access is in place.

#include <string>
#include <vector>

namespace vexmo {

// Where udev reads rules from, and the rule's file name.
inline const std::vector<std::string> kUdevRuleFolders = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                                          "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
inline constexpr const char* kMouseRuleFileName = "70-vexmo.rules";

// Whether one of `folders` holds the rule.
bool MouseRuleInstalled(const std::vector<std::string>& folders = kUdevRuleFolders);

// The message for standard error and vexmoctl: without the rule, how to install it; with it, the
// likely causes (a mouse plugged in before the rule came, a session not at the seat).
std::string MouseAccessDeniedText(bool ruleInstalled);

} // namespace vexmo
