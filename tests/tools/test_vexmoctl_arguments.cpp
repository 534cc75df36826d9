// SPDX-License-Identifier: GPL-2.0-or-later
// vexmoctl's option values and the causes it gives for an input it cannot read.

#include "arguments.h"
#include "input_file.h"

#include "core/file_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using vexmo::ctl::InputFileProblem;
using vexmo::ctl::SensorFromOption;

// The option takes a sensor in hex or decimal, or its one-byte code in hex or decimal. "3212" read
// as decimal matches neither a known code nor a known sensor, so it is refused.
TEST(VexmoctlSensorOption, TakesTheSensorOrItsCode)
{
    const struct {
        const char* text;
        std::optional<std::uint16_t> sensor;
    } cases[] = {
        {"0x3212", 0x3212}, // sensor= of info
        {"0x12", 0x3212},   // sensor_code= of info
        {"18", 0x3212},     // the same code in decimal
        {"12818", 0x3212},  // the sensor in decimal
        {"0x3104", 0x3104},
        {"0x04", 0x3104},
        {"0X89", 0x3389},
        {"0x3389", 0x3389},
        {"0x99", 0x3399},
        {"0x13", std::nullopt},   // a code no sensor has
        {"0x1234", std::nullopt}, // a sensor without DPI tables
        {"0x0x3212", std::nullopt},
        {"3212", std::nullopt}, // decimal: neither a code nor a sensor
        {"0x10000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(SensorFromOption(c.text, error), c.sensor) << c.text;
        // An error text is set exactly when no sensor comes back.
        EXPECT_EQ(error.empty(), c.sensor.has_value()) << c.text << ": " << error;
    }
}

TEST(VexmoctlSensorOption, AWrongValueListsTheValidOnes)
{
    std::string error;
    ASSERT_FALSE(SensorFromOption("0x1234", error));
    for (const char* valid : {"0x3104 (code 0x04)", "0x3212 (code 0x12)", "0x3389 (code 0x89)", "0x3399 (code 0x99)"})
        EXPECT_NE(error.find(valid), std::string::npos) << error;
    // Every value the message offers is taken.
    for (size_t at = error.find("0x"); at != std::string::npos; at = error.find("0x", at + 2)) {
        const std::string offered = error.substr(at, error.find_first_of(" ,)", at) - at);
        if (offered == "0x1234")
            continue;
        std::string again;
        EXPECT_TRUE(SensorFromOption(offered, again)) << offered;
    }
}

TEST(VexmoctlInputFile, SaysWhyAFileCannotBeRead)
{
    vexmo::test::TempFolder dir;
    const std::string good = dir / "good.psf";
    // Ten bytes here and eleven in the next file sit on either side of the limit of 10 passed
    // below: equal to the limit passes, one more fails.
    std::ofstream(good) << "0123456789";
    const std::string large = dir / "large.psf";
    std::ofstream(large) << "01234567890";
    const std::string unreadable = dir / "unreadable.psf";
    std::ofstream(unreadable) << "x";
    // Mode 0 makes opening fail with permission denied for any user but root.
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
    const std::string fifo = dir / "fifo.psf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link points at the good file and must be followed and accepted.
    ASSERT_EQ(symlink(good.c_str(), (dir / "link.psf").c_str()), 0);

    const struct {
        std::string path;
        const char* cause; // nullptr: readable
        bool needsPermissions = false;
    } cases[] = {
        {good, nullptr},
        {dir / "link.psf", nullptr},
        {dir / "missing.psf", "no such file"},
        {good + "/inner.psf", "not a folder"},
        {dir.Path(), "a folder"},
        {fifo, "not a regular file"},
        {large, "11 bytes, more than the 10"},
        {unreadable, "may not be read (Permission denied)", true},
    };
    for (const auto& c : cases) {
        if (c.needsPermissions && geteuid() == 0)
            continue; // root reads every file
        // An empty string means the file is readable; otherwise the expected cause must appear
        // somewhere in the text.
        const std::string problem = InputFileProblem(c.path, 10);
        if (c.cause)
            EXPECT_NE(problem.find(c.cause), std::string::npos) << c.path << ": " << problem;
        else
            EXPECT_EQ(problem, "") << c.path;
    }
}

} // namespace
