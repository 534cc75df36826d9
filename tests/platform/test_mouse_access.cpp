// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/mouse_access.h"

#include "core/file_test_util.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

using namespace vexmo;
using namespace vexmo::test;

// With the package's rule in place, telling the user to install it would send them in circles:
// the message names the likely causes instead.
TEST(MouseAccess, TheMessageFitsWhetherTheRuleIsInstalled)
{
    TempFolder dir;
    ::mkdir((dir / "etc").c_str(), 0755);
    ::mkdir((dir / "lib").c_str(), 0755);
    const std::vector<std::string> folders = {dir / "etc", dir / "lib", dir / "missing"};
    EXPECT_FALSE(MouseRuleInstalled(folders));
    ::mkdir((dir / "lib/70-vexmo.rules").c_str(), 0755); // a folder of that name is no rule
    EXPECT_FALSE(MouseRuleInstalled(folders));
    WriteBytes(dir / "etc/70-vexmo.rules", {'#'});
    EXPECT_TRUE(MouseRuleInstalled(folders));

    const std::string without = MouseAccessDeniedText(false);
    const std::string with = MouseAccessDeniedText(true);
    EXPECT_NE(without.find("sudo install -m 644 packaging/70-vexmo.rules"), std::string::npos);
    EXPECT_EQ(with.find("sudo install"), std::string::npos);
    for (const char* cause : {"replug", "active one at the seat"})
        EXPECT_NE(with.find(cause), std::string::npos) << cause;
}
