// SPDX-License-Identifier: GPL-2.0-or-later
// Keys of a Linux keyboard as Windows virtual-key codes: by their place on the keyboard whatever
// the layout types there, the keypad by its NumLock state, the keysym alone when no key code is
// known, and the hook message's parameters.

#include "data/vk_to_hid_usage.h"
#include "platform/base/key_hook_message.h"
#include "platform/base/virtual_key_map.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace vexmo;

namespace {

// X11 and Wayland key codes are the kernel's evdev codes + 8.
constexpr std::uint32_t Xkb(std::uint32_t evdev)
{
    return evdev + 8;
}

struct KeyCase {
    const char* what;
    std::uint32_t evdev;
    std::uint32_t keysym;
    int vk;
};

// Keysyms of the cases.
constexpr std::uint32_t kKp7 = 0xFFB7, kKpHome = 0xFF95, kKp5 = 0xFFB5, kKpBegin = 0xFF9D;
constexpr std::uint32_t kKpDecimal = 0xFFAE, kKpSeparator = 0xFFAC, kKpDelete = 0xFF9F, kKp0 = 0xFFB0;
constexpr std::uint32_t kKpInsert = 0xFF9E, kLevel3Shift = 0xFE03, kAltR = 0xFFEA;

const KeyCase kKeyCases[] = {
    // The same place gives the same key whatever the layout and the level type there.
    {"a on a US layout", 30, 'a', 'A'},
    {"A with Shift", 30, 'A', 'A'},
    {"French layout: a at the place of Q", 16, 'a', 'Q'},
    {"French layout: q at the place of A", 30, 'q', 'A'},
    {"German layout: z at the place of Y", 21, 'z', 'Y'},
    {"German layout: AltGr+Q types @", 16, '@', 'Q'},
    {"US layout: Shift+1 types !", 2, '!', '1'},
    {"French layout: the 1 key types &", 2, '&', '1'},
    {"Russian layout: a Cyrillic letter", 33, 0x6C1, 'F'},
    {"comma key", 51, ',', 0xBC},
    {"German layout: the key right of 0 types a sharp s", 12, 0xDF, 0xBD},
    {"grave", 41, '`', 0xC0},
    // Left and right modifiers, AltGr, the Windows keys and the menu key.
    {"left Shift", 42, 0xFFE1, 0xA0},
    {"right Shift", 54, 0xFFE2, 0xA1},
    {"left Ctrl", 29, 0xFFE3, 0xA2},
    {"right Ctrl", 97, 0xFFE4, 0xA3},
    {"left Alt", 56, 0xFFE9, 0xA4},
    {"right Alt", 100, kAltR, 0xA5},
    {"AltGr (right Alt as level-3 shift)", 100, kLevel3Shift, 0xA5},
    {"left Super", 125, 0xFFEB, 0x5B},
    {"right Super", 126, 0xFFEC, 0x5C},
    {"menu key", 127, 0xFF67, 0x5D},
    // Function keys, the whole range.
    {"F1", 59, 0xFFBE, 0x70},
    {"F5", 63, 0xFFC2, 0x74},
    {"F10", 68, 0xFFC7, 0x79},
    {"F11", 87, 0xFFC8, 0x7A},
    {"F12", 88, 0xFFC9, 0x7B},
    {"F13", 183, 0xFFCA, 0x7C},
    {"F24", 194, 0xFFD5, 0x87},
    // The keypad: digits with NumLock, movement without; its operators and Enter either way.
    {"keypad 7, NumLock on", 71, kKp7, 0x67},
    {"keypad 7, NumLock off", 71, kKpHome, 0x24},
    {"keypad 7, keysym unknown", 71, 0, 0x67},
    {"keypad 5, NumLock on", 76, kKp5, 0x65},
    {"keypad 5, NumLock off", 76, kKpBegin, 0x0C},
    {"keypad 0, NumLock on", 82, kKp0, 0x60},
    {"keypad 0, NumLock off", 82, kKpInsert, 0x2D},
    {"keypad decimal point", 83, kKpDecimal, 0x6E},
    {"keypad decimal comma (German layout)", 83, kKpSeparator, 0x6E},
    {"keypad delete", 83, kKpDelete, 0x2E},
    {"keypad divide", 98, 0xFFAF, 0x6F},
    {"keypad multiply", 55, 0xFFAA, 0x6A},
    {"keypad minus", 74, 0xFFAD, 0x6D},
    {"keypad plus", 78, 0xFFAB, 0x6B},
    {"keypad Enter is Enter", 96, 0xFF8D, 0x0D},
    {"Num Lock", 69, 0xFF7F, 0x90},
    // Navigation and the rest of the main block.
    {"Home", 102, 0xFF50, 0x24},
    {"Up", 103, 0xFF52, 0x26},
    {"Page Up", 104, 0xFF55, 0x21},
    {"Left", 105, 0xFF51, 0x25},
    {"Right", 106, 0xFF53, 0x27},
    {"End", 107, 0xFF57, 0x23},
    {"Down", 108, 0xFF54, 0x28},
    {"Page Down", 109, 0xFF56, 0x22},
    {"Insert", 110, 0xFF63, 0x2D},
    {"Delete", 111, 0xFFFF, 0x2E},
    {"Print Screen", 99, 0xFF61, 0x2C},
    {"Pause", 119, 0xFF13, 0x13},
    {"Scroll Lock", 70, 0xFF14, 0x91},
    {"Caps Lock", 58, 0xFFE5, 0x14},
    {"Escape", 1, 0xFF1B, 0x1B},
    {"Enter", 28, 0xFF0D, 0x0D},
    {"Space", 57, ' ', 0x20},
    // Media keys.
    {"mute", 113, 0x1008FF12, 0xAD},
    {"volume down", 114, 0x1008FF11, 0xAE},
    {"volume up", 115, 0x1008FF13, 0xAF},
    {"next track", 163, 0x1008FF17, 0xB0},
    {"play/pause", 164, 0x1008FF14, 0xB3},
    {"previous track", 165, 0x1008FF16, 0xB1},
    {"stop", 166, 0x1008FF15, 0xB2},
    {"mail", 155, 0x1008FF19, 0xB4},
    {"calculator", 140, 0x1008FF1D, 0xB7},
    // Keys only some keyboards have, in the codes the mouse can send them with.
    {"ISO key beside left Shift", 86, '<', 0xF3},
    {"Japanese Ro", 89, '\\', 0xF5},
    {"Japanese Henkan", 92, 0xFF23, 0xF8},
    {"Korean Hangul", 122, 0xFF31, 0xFA},
};

} // namespace

TEST(VirtualKeyMap, KeysByPlace)
{
    for (const KeyCase& c : kKeyCases)
        EXPECT_EQ(VirtualKeyFromNative(Xkb(c.evdev), c.keysym), c.vk) << c.what;
}

TEST(VirtualKeyMap, KeysWithoutCode)
{
    struct Case {
        const char* what;
        std::uint32_t keycode;
        std::uint32_t keysym;
    };
    const Case cases[] = {
        {"nothing known", 0, 0},
        {"below the smallest key code", 7, 0},
        {"evdev 0 (reserved)", Xkb(0), 0},
        {"a key code past the table", Xkb(300), 0},
        {"a huge key code", 0xFFFFFFFFu, 0},
        {"a key the table does not name (power)", Xkb(116), 0},
        {"an unknown keysym", 0, 0x12345},
        {"a non-Latin letter alone", 0, 0x6C1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromNative(c.keycode, c.keysym), 0) << c.what;
}

TEST(VirtualKeyMap, KeysymAloneStandsInForAMissingKeyCode)
{
    const KeyCase cases[] = {
        {"lower-case letter", 0, 'c', 'C'},
        {"upper-case letter", 0, 'C', 'C'},
        {"digit", 0, '7', '7'},
        {"shifted digit", 0, '(', '9'},
        {"semicolon", 0, ';', 0xBA},
        {"question mark", 0, '?', 0xBF},
        {"F24", 0, 0xFFD5, 0x87},
        {"keypad 3", 0, 0xFFB3, 0x63},
        {"keypad movement", 0, kKpHome, 0x24},
        {"right Shift", 0, 0xFFE2, 0xA1},
        {"level-3 shift", 0, kLevel3Shift, 0xA5},
        {"media: mute", 0, 0x1008FF12, 0xAD},
        {"left tab", 0, 0xFE20, 0x09},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(VirtualKeyFromNative(c.evdev, c.keysym), c.vk) << c.what;
        // A key code that names nothing leaves the keysym to decide.
        EXPECT_EQ(VirtualKeyFromNative(Xkb(116), c.keysym), c.vk) << c.what;
    }
}

// The point of naming keys by place: the mouse replays the HID usage of the code, and the
// computer reads that usage through its own layout. The usage must therefore be the one the
// keyboard itself sends for that key. The kernel turns a keyboard's usage u into evdev code
// kKernelKeyboard[u] (its usage-to-key table); back through our codes, u must come out.
TEST(VirtualKeyMap, TheMouseSendsTheUsageOfTheKeyPressed)
{
    // Usages 0x00..0x67 of the kernel's table, then the further keys we carry.
    const std::uint8_t kKernelKeyboard[0x68] = {
        0,   0,   0,   0,   30,  48,  46,  32,  18,  33,  34,  35,  23,  36,  37,  38,  50,  49,  24,  25,  16,
        19,  31,  20,  22,  47,  17,  45,  21,  44,  2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  28,  1,
        14,  15,  57,  12,  13,  26,  27,  43,  43,  39,  40,  41,  51,  52,  53,  58,  59,  60,  61,  62,  63,
        64,  65,  66,  67,  68,  87,  88,  99,  70,  119, 110, 102, 104, 111, 107, 109, 106, 105, 108, 103, 69,
        98,  55,  74,  78,  96,  79,  80,  81,  75,  76,  77,  71,  72,  73,  82,  83,  86,  127, 116, 117,
    };
    struct Pair {
        std::uint8_t usage;
        std::uint8_t evdev;
    };
    const Pair further[] = {
        {0x85, 121}, {0x87, 89},  {0x88, 93},  {0x89, 124}, {0x8A, 92},  {0x8B, 94},  {0x90, 122}, {0x91, 123},
        {0xE0, 29},  {0xE1, 42},  {0xE2, 56},  {0xE3, 125}, {0xE4, 97},  {0xE5, 54},  {0xE6, 100}, {0xE7, 126},
    };
    auto check = [](std::uint8_t usage, std::uint8_t evdev) {
        const std::uint8_t vk = VirtualKeyFromKeycode(Xkb(evdev), 0);
        EXPECT_NE(vk, 0) << "usage 0x" << std::hex << int(usage);
        EXPECT_EQ(HidUsageOf(vk), usage) << "usage 0x" << std::hex << int(usage) << ", evdev " << std::dec
                                         << int(evdev) << ", code 0x" << std::hex << int(vk);
    };
    for (int usage = 0x04; usage < 0x68; ++usage) {
        // 0x32 (the ISO key left of Enter) reaches Linux as the backslash key, 0x31's key; keypad
        // Enter is reported as Enter, as Windows does; power (0x66) and keypad = (0x67) have no code.
        if (usage == 0x32 || usage == 0x58 || usage == 0x66 || usage == 0x67)
            continue;
        check(static_cast<std::uint8_t>(usage), kKernelKeyboard[usage]);
    }
    for (const Pair& p : further)
        check(p.usage, p.evdev);
}

TEST(KeyHookMessage, ReleaseBitAndTime)
{
    struct Case {
        bool release;
        std::uint32_t time;
        std::intptr_t lParam;
    };
    const Case cases[] = {
        {false, 0, 0},
        {true, 0, 0x80000000},
        {false, 12345, 12345},
        {true, 12345, 0x80000000 + 12345},
        // The time is a 31-bit counter: bit 31 of a later time never reads as a release.
        {false, 0x80000005u, 5},
        {true, 0xFFFFFFFFu, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        const std::intptr_t l = HookLParam(c.release, c.time);
        EXPECT_EQ(l, c.lParam);
        EXPECT_EQ(HookIsRelease(l), c.release);
        EXPECT_EQ(HookTimeMs(l), c.time & kHookTimeMask);
    }
    EXPECT_EQ(HookElapsedMs(100, 350), 250u);
    EXPECT_EQ(HookElapsedMs(kHookTimeMask - 9, 10), 20u); // across the wrap
}
