// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/data_folder.h"

#include "core/file_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// lstat reports a symlink's own mode rather than its target's. The mask keeps the permission,
// setuid, setgid and sticky bits and drops the file type. If lstat fails, the expectation is
// flagged and the zeroed struct yields 0.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

} // namespace

TEST(DataFolder, IsCreatedForTheUserAlone)
{
    TempFolder dir;
    // With the umask at 0, the 0700 can only come from the function itself. The mask is restored
    // straight away so later tests are unaffected.
    const mode_t savedMask = ::umask(0);
    const auto narrowed = MakeDataFolderPrivate(dir / "home/.config/Data/");
    ::umask(savedMask);
    // A folder the call creates afresh is not reported as narrowed.
    EXPECT_TRUE(narrowed.empty());
    EXPECT_EQ(ModeOf(dir / "home/.config/Data"), 0700u);
    EXPECT_EQ(ModeOf(dir / "home/.config/Data/config"), 0700u);
}

// A folder made by an older version under a usual umask: the folders and the files in them lose
// the group's and others' bits, a link and the file it names outside are left alone.
TEST(DataFolder, OpenModesOfAnOlderVersionAreNarrowed)
{
    TempFolder dir;
    const std::string data = dir / "Data";
    ::mkdir(data.c_str(), 0755);
    ::mkdir((data + "/config").c_str(), 0775);
    WriteBytes(data + "/profile1.psf", {1});
    ::chmod((data + "/profile1.psf").c_str(), 0644);
    WriteBytes(data + "/config/MacroLibraryFile.mlf", {1});
    ::chmod((data + "/config/MacroLibraryFile.mlf").c_str(), 0666);
    WriteBytes(data + "/config/private.ini", {1});
    ::chmod((data + "/config/private.ini").c_str(), 0600);
    WriteBytes(dir / "outside.txt", {1});
    ::chmod((dir / "outside.txt").c_str(), 0644);
    ASSERT_EQ(::symlink((dir / "outside.txt").c_str(), (data + "/config/link.ini").c_str()), 0);

    auto narrowed = MakeDataFolderPrivate(data);
    std::sort(narrowed.begin(), narrowed.end());
    // The function returns the paths whose modes it changed, in no set order, hence the sort.
    // private.ini, already 0600, and the link are absent.
    EXPECT_EQ(narrowed, (std::vector<std::string>{data, data + "/config", data + "/config/MacroLibraryFile.mlf",
                                                  data + "/profile1.psf"}));
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data + "/config"), 0700u);
    EXPECT_EQ(ModeOf(data + "/profile1.psf"), 0600u);
    EXPECT_EQ(ModeOf(data + "/config/MacroLibraryFile.mlf"), 0600u);
    EXPECT_EQ(ModeOf(dir / "outside.txt"), 0644u);
    // Once every mode is narrowed, a second call finds nothing to change.
    EXPECT_TRUE(MakeDataFolderPrivate(data).empty()) << "said once: nothing left to narrow";
}
