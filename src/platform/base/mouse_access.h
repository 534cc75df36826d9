#pragma once
// What the user is told when the mouse's hidraw nodes are there but this user may not open them.

namespace vexmo {

inline constexpr const char* kMouseAccessDeniedText =
    "the mouse was found but may not be opened: its hidraw nodes belong to root.\n"
    "Install the udev rule once (README.md, \"Using the real mouse without root\"):\n"
    "  sudo install -m 644 packaging/70-vexmo.rules /etc/udev/rules.d/\n"
    "  sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw\n"
    "then unplug and replug the mouse (or its receiver).";

} // namespace vexmo
