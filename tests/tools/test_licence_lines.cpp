// SPDX-License-Identifier: GPL-2.0-or-later
// Every source, build and script file says its licence in its first lines, so a file copied out of
// the project still carries it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tag is looked for as a substring, so any comment sign may come before it.
constexpr char kTag[] = "SPDX-License-Identifier: GPL-2.0-or-later";

bool WantsTag(const fs::path& path, const fs::path& root)
{
    const std::string relative = fs::relative(path, root).generic_string();
    // rfind with position 0 is a starts-with test; seed and data files under these folders are
    // inputs, not sources.
    for (const char* data : {"fuzz/seeds/", "tests/data/"}) {
        if (relative.rfind(data, 0) == 0)
            return false;
    }
    const std::string name = path.filename().string();
    const std::string ext = path.extension().string();
    // Everything under scripts/ is checked whatever its extension, as is any file named "run".
    return ext == ".cpp" || ext == ".h" || ext == ".in" || ext == ".sh" || name == "CMakeLists.txt" ||
           relative.rfind("scripts/", 0) == 0 || name == "run";
}

bool HasTag(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    // Only the first three lines are read, so a tag further down counts as missing.
    for (int n = 0; n < 3 && std::getline(in, line); ++n) {
        if (line.find(kTag) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST(LicenceLines, EverySourceBuildAndScriptFileHasOne)
{
    const fs::path root = VEXMO_SOURCE_DIR;
    // These two files lie outside the walked folders and are added by hand.
    std::vector<fs::path> files{root / "CMakeLists.txt", root / ".ci/run"};
    for (const char* top : {"src", "tools", "tests", "bench", "fuzz", "scripts"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (entry.is_regular_file() && WantsTag(entry.path(), root))
                files.push_back(entry.path());
        }
    }
    // Without this floor, a wrong VEXMO_SOURCE_DIR would give an empty walk that passes with
    // nothing checked.
    ASSERT_GT(files.size(), 300u) << "the walk found the sources";
    std::vector<std::string> missing;
    for (const fs::path& file : files) {
        if (!HasTag(file))
            missing.push_back(fs::relative(file, root).generic_string());
    }
    EXPECT_TRUE(missing.empty()) << "no licence line in " << missing.size() << " files, the first "
                                 << (missing.empty() ? "" : missing.front());
}
