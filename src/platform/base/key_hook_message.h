// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a keyboard hook delivers to the window that started it, once per key press and once per
// key release: wParam is the key's Windows virtual-key code (0..255), lParam carries the
// release flag in bit 31 and the event time in milliseconds in bits 0..30 (a free-running
// counter: only differences between two events mean anything).

#include <cstdint>

namespace vexmo {

inline constexpr std::uint32_t kHookTimeMask = 0x7FFFFFFFu;
inline constexpr std::uint32_t kHookReleaseBit = 0x80000000u;

// lParam of a hook message.
constexpr std::intptr_t HookLParam(bool release, std::uint32_t timeMs)
{
    return static_cast<std::intptr_t>((timeMs & kHookTimeMask) | (release ? kHookReleaseBit : 0u));
}
constexpr bool HookIsRelease(std::intptr_t lParam)
{
    return (static_cast<std::uint32_t>(lParam) & kHookReleaseBit) != 0;
}
constexpr std::uint32_t HookTimeMs(std::intptr_t lParam)
{
    return static_cast<std::uint32_t>(lParam) & kHookTimeMask;
}
// Milliseconds from `earlier` to `later` across the counter's wrap.
constexpr std::uint32_t HookElapsedMs(std::uint32_t earlier, std::uint32_t later)
{
    return (later - earlier) & kHookTimeMask;
}

} // namespace vexmo
