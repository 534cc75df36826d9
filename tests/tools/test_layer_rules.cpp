// SPDX-License-Identifier: GPL-2.0-or-later
// The layering check: a small tree with one file per case, the violations it must report (file,
// line and why) and the includes it must let pass.

#include "core/file_test_util.h"

#include "layer_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vexmo::layers {
namespace {

// The parent folders are made first so a case file can sit at any depth of the temporary tree; the
// stream is a temporary, so the file is written and closed by the end of the statement, before
// CheckIncludes reads it.
void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

TEST(LayerRules, FoldersOfPaths)
{
    // The folder is everything before the file name, at whatever depth, so "platform/base" and
    // "platform" are told apart; a path with no slash, such as "x.moc", gives an empty folder.
    const std::pair<const char*, const char*> cases[] = {
        {"core/text_format.h", "core"},        {"platform/base/sim_wire.h", "platform/base"},
        {"platform/screen.h", "platform"},     {"gui/main/vexmo_dlg.h", "gui/main"},
        {"gui/window_messages.h", "gui"},      {"x.moc", ""},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(FolderOf(path), folder) << path;
}

TEST(LayerRules, WhoMayIncludeWhom)
{
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    // The rules run one way only: data may include core but core may not include data. A folder
    // and its subfolder are separate layers, so "platform/base" may not include "platform" and
    // "gui" may not include "gui/main". An unknown folder such as "nowhere" is never allowed.
    const Case cases[] = {
        {"data", "core", true},          {"core", "data", false},          {"data", "macros", false},
        {"macros", "device", false},     {"device", "macros", true},       {"platform/base", "platform", false},
        {"ui", "data", true},            {"ui", "macros", false},          {"ui", "platform", false},
        {"gui/macros", "ui", true},      {"gui/macros", "gui", true},      {"gui/buttons", "gui/main", false},
        {"gui/buttons", "gui/macros", false}, {"gui/main", "gui/profiles", true}, {"gui", "gui/main", false},
        {"app", "gui/main", true},       {"gui/main", "app", false},       {"core", "nowhere", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayInclude(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
    // Being Qt-free holds for "platform/base" alone, not for its parent folder.
    EXPECT_TRUE(MustBeQtFree("platform/base"));
    EXPECT_FALSE(MustBeQtFree("platform"));
}

TEST(LayerRules, ReportsEachBrokenIncludeWithItsLine)
{
    test::TempFolder root;
    // Each file mixes passing includes with at most one broken one. A violation carries the
    // 1-based line of its include, so a.h's data include on its fourth line is reported as 4,
    // while <string> and "core/b.h" pass.
    Write(root / "core/a.h", "#pragma once\n#include <string>\n#include \"core/b.h\"\n#include \"data/profile_record.h\"\n");
    Write(root / "data/b.cpp", "#include \"data/b.h\"\n#include \"core/a.h\"\n#include <QString>\n");
    Write(root / "ui/c.cpp", "// #include \"platform/x.h\" in a comment is not an include\n#include \"gui/macros/v.h\"\n");
    Write(root / "gui/buttons/d.cpp",
          "#include \"gui/window_messages.h\"\n#include \"gui/main/main_ids.h\"\n#include \"d.moc\"\n#include <QWidget>\n");
    Write(root / "gui/main/e.cpp", "#include \"gui/buttons/d.h\"\n#include \"attic/old.h\"\n");
    Write(root / "tools/f.cpp", "int x;\n");

    std::vector<std::string> got;
    for (const Violation& v : CheckIncludes(root.Path()))
        got.push_back(v.file + ":" + std::to_string(v.line) + ": " + v.message);
    // The whole list is compared, so the order (by file path) and the exact wording both count.
    const std::vector<std::string> expected = {
        "core/a.h:4: includes data/profile_record.h: core may not include data",
        "data/b.cpp:3: includes <QString>: data builds without Qt",
        "gui/buttons/d.cpp:2: includes gui/main/main_ids.h: gui/buttons may not include gui/main",
        "gui/main/e.cpp:2: includes attic/old.h, of a folder with no layer",
        "tools/f.cpp:0: is in a folder with no layer: tools",
        "ui/c.cpp:2: includes gui/macros/v.h: ui may not include gui/macros",
    };
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace vexmo::layers
