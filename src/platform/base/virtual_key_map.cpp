// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/virtual_key_map.h"

#include <array>
#include <cstddef>

namespace vexmo {

namespace {

// Keysyms used below (X11 keysymdef.h values, the same under Wayland's xkbcommon).
constexpr std::uint32_t kXkKpHome = 0xFF95;
// kXkKpHome to kXkKpDelete is an inclusive range, and every keysym in it has its own entry in
// kKeysyms. KeypadNavigationKeysym uses the range to tell the keypad's movement meaning from its
// digit meaning.
constexpr std::uint32_t kXkKpDelete = 0xFF9F;
// Ten consecutive keysyms, so VirtualKeyFromKeysym finds a keypad digit's code by offset instead
// of by table entry.
constexpr std::uint32_t kXkKp0 = 0xFFB0;
constexpr std::uint32_t kXkKp9 = 0xFFB9;

// Shared by kEvdevKeys (from is an evdev code) and kPunctuation (from is a Latin-1 character).
// Both fit in 16 bits, and every virtual-key code here fits in one byte.
struct CodePair {
    std::uint16_t from;
    std::uint8_t to;
};

// evdev key code -> virtual-key code of the key at that place on a US keyboard.
constexpr CodePair kEvdevKeys[] = {
    {1, 0x1B},   {2, '1'},    {3, '2'},    {4, '3'},    {5, '4'},    {6, '5'},    {7, '6'},    {8, '7'},
    {9, '8'},    {10, '9'},   {11, '0'},   {12, 0xBD},  {13, 0xBB},  {14, 0x08},  {15, 0x09},  {16, 'Q'},
    {17, 'W'},   {18, 'E'},   {19, 'R'},   {20, 'T'},   {21, 'Y'},   {22, 'U'},   {23, 'I'},   {24, 'O'},
    {25, 'P'},   {26, 0xDB},  {27, 0xDD},  {28, 0x0D},  {29, 0xA2},  {30, 'A'},   {31, 'S'},   {32, 'D'},
    {33, 'F'},   {34, 'G'},   {35, 'H'},   {36, 'J'},   {37, 'K'},   {38, 'L'},   {39, 0xBA},  {40, 0xDE},
    {41, 0xC0},  {42, 0xA0},  {43, 0xDC},  {44, 'Z'},   {45, 'X'},   {46, 'C'},   {47, 'V'},   {48, 'B'},
    {49, 'N'},   {50, 'M'},   {51, 0xBC},  {52, 0xBE},  {53, 0xBF},  {54, 0xA1},  {55, 0x6A},  {56, 0xA4},
    {57, 0x20},  {58, 0x14},  {59, 0x70},  {60, 0x71},  {61, 0x72},  {62, 0x73},  {63, 0x74},  {64, 0x75},
    {65, 0x76},  {66, 0x77},  {67, 0x78},  {68, 0x79},  {69, 0x90},  {70, 0x91},  {74, 0x6D},  {78, 0x6B},
    {86, 0xF3},  {87, 0x7A},  {88, 0x7B},  {89, 0xF5},  {92, 0xF8},  {93, 0xF6},  {94, 0xF9},  {95, 0xF4},
    // Keypad Enter is Enter, as Windows reports it.
    {96, 0x0D},  {97, 0xA3},  {98, 0x6F},  {99, 0x2C},  {100, 0xA5}, {102, 0x24}, {103, 0x26}, {104, 0x21},
    {105, 0x25}, {106, 0x27}, {107, 0x23}, {108, 0x28}, {109, 0x22}, {110, 0x2D}, {111, 0x2E}, {113, 0xAD},
    {114, 0xAE}, {115, 0xAF}, {119, 0x13}, {121, 0xF4}, {122, 0xFA}, {123, 0xFB}, {124, 0xF7}, {125, 0x5B},
    {126, 0x5C}, {127, 0x5D}, {128, 0xA9}, {138, 0x2F}, {139, 0x5D}, {140, 0xB7}, {142, 0x5F}, {150, 0xAC},
    {155, 0xB4}, {156, 0xAB}, {157, 0xB6}, {158, 0xA6}, {159, 0xA7}, {163, 0xB0}, {164, 0xB3}, {165, 0xB1},
    {166, 0xB2}, {171, 0xB5}, {172, 0xAC}, {173, 0xA8}, {183, 0x7C}, {184, 0x7D}, {185, 0x7E}, {186, 0x7F},
    {187, 0x80}, {188, 0x81}, {189, 0x82}, {190, 0x83}, {191, 0x84}, {192, 0x85}, {193, 0x86}, {194, 0x87},
    {200, 0xB3}, {201, 0xB3}, {207, 0xB3}, {217, 0xAA}, {226, 0xB5},
};

// The keypad keys that change with NumLock: evdev code, the digit's code, the other meaning.
struct KeypadKey {
    // Compared with the key code minus kXkbKeycodeOffset, that is, with the evdev code.
    std::uint16_t evdev;
    // Returned for any keysym outside the keypad movement range, including keysym 0.
    std::uint8_t withNumLock;
    std::uint8_t withoutNumLock;
};

// None of these eleven evdev codes has an entry in kEvdevKeys, so kEvdevTable gives 0 for them.
// VirtualKeyFromKeycode searches this list before the table, so they are mapped only here.
constexpr KeypadKey kKeypadKeys[] = {
    {71, 0x67, 0x24}, {72, 0x68, 0x26}, {73, 0x69, 0x21}, {75, 0x64, 0x25}, {76, 0x65, 0x0C}, {77, 0x66, 0x27},
    {79, 0x61, 0x23}, {80, 0x62, 0x28}, {81, 0x63, 0x22}, {82, 0x60, 0x2D}, {83, 0x6E, 0x2E},
};

// Keysyms of the Latin-1 range that a US keyboard types, shifted or not.
constexpr CodePair kPunctuation[] = {
    {' ', 0x20},  {';', 0xBA}, {':', 0xBA}, {'=', 0xBB}, {'+', 0xBB}, {',', 0xBC}, {'<', 0xBC}, {'-', 0xBD},
    {'_', 0xBD},  {'.', 0xBE}, {'>', 0xBE}, {'/', 0xBF}, {'?', 0xBF}, {'`', 0xC0}, {'~', 0xC0}, {'[', 0xDB},
    {'{', 0xDB},  {'\\', 0xDC}, {'|', 0xDC}, {']', 0xDD}, {'}', 0xDD}, {'\'', 0xDE}, {'"', 0xDE}, {'!', '1'},
    {'@', '2'},   {'#', '3'},  {'$', '4'},  {'%', '5'},  {'^', '6'},  {'&', '7'},  {'*', '8'},  {'(', '9'},
    {')', '0'},
};

// keysym needs 32 bits because the media keysyms, such as 0x1008FF11, lie above the 16-bit range.
struct KeysymPair {
    std::uint32_t keysym;
    std::uint8_t vk;
};

// Function, navigation, modifier, keypad, media and input-method keysyms.
constexpr KeysymPair kKeysyms[] = {
    {0xFE03, 0xA5},     {0xFE20, 0x09},     {0xFF08, 0x08},     {0xFF09, 0x09},     {0xFF0B, 0x0C},
    {0xFF0D, 0x0D},     {0xFF13, 0x13},     {0xFF14, 0x91},     {0xFF15, 0x2C},     {0xFF1B, 0x1B},
    {0xFF22, 0xF9},     {0xFF23, 0xF8},     {0xFF27, 0xF6},     {0xFF31, 0xFA},     {0xFF34, 0xFB},
    {0xFF50, 0x24},     {0xFF51, 0x25},     {0xFF52, 0x26},     {0xFF53, 0x27},     {0xFF54, 0x28},
    {0xFF55, 0x21},     {0xFF56, 0x22},     {0xFF57, 0x23},     {0xFF61, 0x2C},     {0xFF63, 0x2D},
    {0xFF67, 0x5D},     {0xFF6A, 0x2F},     {0xFF6B, 0x13},     {0xFF7F, 0x90},     {0xFF8D, 0x0D},
    {0xFF95, 0x24},     {0xFF96, 0x25},     {0xFF97, 0x26},     {0xFF98, 0x27},     {0xFF99, 0x28},
    {0xFF9A, 0x21},     {0xFF9B, 0x22},     {0xFF9C, 0x23},     {0xFF9D, 0x0C},     {0xFF9E, 0x2D},
    {0xFF9F, 0x2E},     {0xFFAA, 0x6A},     {0xFFAB, 0x6B},     {0xFFAC, 0x6C},     {0xFFAD, 0x6D},
    {0xFFAE, 0x6E},     {0xFFAF, 0x6F},     {0xFFE1, 0xA0},     {0xFFE2, 0xA1},     {0xFFE3, 0xA2},
    {0xFFE4, 0xA3},     {0xFFE5, 0x14},     {0xFFE9, 0xA4},     {0xFFEA, 0xA5},     {0xFFEB, 0x5B},
    {0xFFEC, 0x5C},     {0xFFFF, 0x2E},     {0x1008FF11, 0xAE}, {0x1008FF12, 0xAD}, {0x1008FF13, 0xAF},
    {0x1008FF14, 0xB3}, {0x1008FF15, 0xB2}, {0x1008FF16, 0xB1}, {0x1008FF17, 0xB0}, {0x1008FF18, 0xAC},
    {0x1008FF19, 0xB4}, {0x1008FF1B, 0xAA}, {0x1008FF1D, 0xB7}, {0x1008FF26, 0xA6}, {0x1008FF27, 0xA7},
    {0x1008FF28, 0xA9}, {0x1008FF29, 0xA8}, {0x1008FF2F, 0x5F}, {0x1008FF30, 0xAB}, {0x1008FF31, 0xB3},
    {0x1008FF32, 0xB5}, {0x1008FF33, 0xB6},
};

// F1 to F24 are consecutive keysyms, so VirtualKeyFromKeysym adds the offset to 0x70. For example,
// kXkF1 + 4 gives 0x74.
constexpr std::uint32_t kXkF1 = 0xFFBE;
constexpr std::uint32_t kXkF24 = 0xFFD5;

// Table indexed by evdev code, built once from the pairs above.
constexpr std::size_t kEvdevTableSize = 256;

// Runs at compile time. The table starts all zero, so any evdev code without a pair reads as 0,
// meaning no known key. A later pair with the same from would overwrite an earlier one. Every from
// must stay below kEvdevTableSize; the largest here is 226.
constexpr std::array<std::uint8_t, kEvdevTableSize> BuildEvdevTable()
{
    std::array<std::uint8_t, kEvdevTableSize> table{};
    for (const CodePair& pair : kEvdevKeys)
        table[pair.from] = pair.to;
    return table;
}

// Lets VirtualKeyFromKeycode find most keys by direct index instead of a search.
constexpr std::array<std::uint8_t, kEvdevTableSize> kEvdevTable = BuildEvdevTable();

bool KeypadNavigationKeysym(std::uint32_t keysym)
{
    // Both ends are included.
    return keysym >= kXkKpHome && keysym <= kXkKpDelete;
}

} // namespace

// The keypad list is checked before the table because the table has no entries for those keys.
std::uint8_t VirtualKeyFromKeycode(std::uint32_t keycode, std::uint32_t keysym)
{
    // Key codes below the offset are tested first, since the unsigned subtraction would wrap.
    // Codes of 264 or more fall past the table's end. For example, keycode 38 gives evdev 30,
    // which the table maps to 'A'.
    if (keycode < kXkbKeycodeOffset || keycode - kXkbKeycodeOffset >= kEvdevTableSize)
        return 0;
    const std::uint32_t evdev = keycode - kXkbKeycodeOffset;
    // Linear search over the eleven NumLock-dependent keypad keys.
    for (const KeypadKey& key : kKeypadKeys) {
        if (key.evdev != evdev)
            continue;
        // The keysym says which meaning the key has now; a digit unless it names a movement.
        if (KeypadNavigationKeysym(keysym))
            return key.withoutNumLock;
        // Keysym 0 lies outside the movement range, so a key with no keysym counts as a digit. For
        // example, keycode 87 is evdev 79: keysym 0xFF9C gives 0x23, anything else gives 0x61.
        return key.withNumLock;
    }
    // Gives 0 for in-range evdev codes that have no pair.
    return kEvdevTable[evdev];
}

// The tests run from the most common cases to the rare ones: letters, digits, US punctuation,
// keypad digits, F-keys, then the table. The first match wins.
std::uint8_t VirtualKeyFromKeysym(std::uint32_t keysym)
{
    // A lower-case letter gives the upper-case code: 'q' (0x71) gives 'Q' (0x51).
    if (keysym >= 'a' && keysym <= 'z')
        return static_cast<std::uint8_t>(keysym - 'a' + 'A');
    // Upper-case letters and digits are their own virtual-key codes.
    if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9'))
        return static_cast<std::uint8_t>(keysym);
    // A shifted and an unshifted character both name one key. For example, '!' gives '1', and ';'
    // and ':' both give 0xBA.
    for (const CodePair& pair : kPunctuation) {
        if (pair.from == keysym)
            return pair.to;
    }
    // Keypad digits by offset: kXkKp0 + 7 gives 0x67.
    if (keysym >= kXkKp0 && keysym <= kXkKp9)
        return static_cast<std::uint8_t>(0x60 + (keysym - kXkKp0));
    if (keysym >= kXkF1 && keysym <= kXkF24)
        return static_cast<std::uint8_t>(0x70 + (keysym - kXkF1));
    // Linear search; the entries are unique, so order does not change the result.
    for (const KeysymPair& pair : kKeysyms) {
        if (pair.keysym == keysym)
            return pair.vk;
    }
    // 0 means no known key, and keysym 0 lands here.
    return 0;
}

// The keysym is consulted only when the key code gives 0. A key code of 0, being below the offset,
// goes straight to the keysym.
std::uint8_t VirtualKeyFromNative(std::uint32_t keycode, std::uint32_t keysym)
{
    if (const std::uint8_t vk = VirtualKeyFromKeycode(keycode, keysym))
        return vk;
    return VirtualKeyFromKeysym(keysym);
}

} // namespace vexmo
