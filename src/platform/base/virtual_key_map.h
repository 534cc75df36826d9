// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Windows virtual-key codes for the keys of a Linux keyboard.
//
// Macros and key combinations are stored as virtual-key codes and replayed by the mouse as the
// HID usage of the same code (VkToHidUsage), which the computer then reads through its own
// keyboard layout. So a key is named by where it sits on the keyboard, not by the character it
// types: the key left of S gives 'A' on every layout, with or without Shift or AltGr, and the
// mouse later sends that same key back. The position comes from the key code that X11 and
// Wayland both report (the kernel's evdev code + 8); the keysym only decides what the position
// alone cannot (the keypad with or without NumLock) and stands in when there is no key code.
//
// A few keys that a Windows code cannot carry to the mouse (the ISO key beside the left Shift,
// the Japanese and Korean keys, the keypad comma) get the codes 0xF3..0xFB that VkToHidUsage
// turns into their HID usages.

#include <cstdint>

namespace vexmo {

// Smallest key code X11 and Wayland give: the evdev code plus this.
inline constexpr std::uint32_t kXkbKeycodeOffset = 8;

// The virtual-key code of the key at XKB key code `keycode`; `keysym` tells the keypad's two
// meanings apart (0: taken as NumLock on). 0 when the key code names no key we know.
std::uint8_t VirtualKeyFromKeycode(std::uint32_t keycode, std::uint32_t keysym);

// The virtual-key code for a keysym alone (no key code known). Letters of either case, digits and
// the punctuation of a US keyboard (shifted or not) give the key that types them there; function,
// navigation, modifier, keypad and media keysyms give their keys. 0 for any other.
std::uint8_t VirtualKeyFromKeysym(std::uint32_t keysym);

// Both: the key code first, the keysym when the key code gives nothing.
std::uint8_t VirtualKeyFromNative(std::uint32_t keycode, std::uint32_t keysym);

} // namespace vexmo
