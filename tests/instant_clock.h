// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The device link's clock in tests: every wait is over at once, and the time moves on by it.
// `onSleep` lets a test act in the middle of an apply, where the link waits between reports.

#include "device/clock.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace vexmo::test {

class InstantClock final : public Clock {
public:
    explicit InstantClock(uint64_t startMs = 0) : now_(startMs) {}

    // Time passing between two steps of a test, with nobody waiting.
    void Advance(uint64_t ms) { now_ += ms; }

    void SleepMs(unsigned ms) override
    {
        now_ += ms;
        if (onSleep)
            onSleep();
    }
    uint64_t NowMs() override { return now_; }

    std::function<void()> onSleep;

private:
    std::atomic<uint64_t> now_{0};
};

} // namespace vexmo::test
