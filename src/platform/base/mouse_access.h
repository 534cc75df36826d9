#pragma once
// What the user is told when the mouse's hidraw nodes are there but this user may not open them.

namespace vexmo {

inline constexpr const char* kMouseAccessDeniedText =
    "the mouse was found but may not be opened: its hidraw nodes belong to root.\n"
    "Install the udev rule once (README.md, \"Using the real mouse\"):\n"
    "  sudo install -m 644 packaging/70-vexmo.rules /etc/udev/rules.d/\n"
    "  sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw\n"
    "then unplug and replug the mouse (or its receiver).";

// The same in the few words the program's message box holds.
inline constexpr const char* kMouseAccessDeniedShortText =
    "The mouse is here, but you may not open it. Install the udev rule (README) and replug it.";

} // namespace vexmo
