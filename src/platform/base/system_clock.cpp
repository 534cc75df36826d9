// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/system_clock.h"

#include <chrono>
#include <thread>

namespace vexmo {

void SystemClock::SleepMs(unsigned ms)
{
    // sleep_for blocks for at least the given time and may take longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t SystemClock::NowMs()
{
    using namespace std::chrono;
    // steady_clock never goes back when the wall clock is set. Its epoch is unspecified, so only
    // differences between readings mean anything.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t SystemClock::NowUs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace vexmo
