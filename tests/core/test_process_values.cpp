// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/process_values.h"

#include <gtest/gtest.h>

TEST(UiScale, ChosenFromScreenSize)
{
    // The pairs either side of 2400x1600 and 1800x1200 show each step needs both sides strictly
    // larger: 2400x1601 stays at 1.5, 1800x1201 at 1.0.
    struct Case { int w, h; float scale; } cases[] = {
        {1920, 1080, 1.0f}, {2560, 1440, 1.5f}, {3840, 2160, 2.0f}, {2560, 1400, 1.5f},
        {2401, 1601, 2.0f}, {2400, 1601, 1.5f}, {1801, 1201, 1.5f}, {1800, 1201, 1.0f},
        {2560, 1600, 1.5f}, {1024, 768, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vexmo::ChooseUiScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}
