// SPDX-License-Identifier: GPL-2.0-or-later
#include "layer_rules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>

namespace vexmo::layers {

namespace {

// One layer: its folder as FolderOf names it, and whether MustBeQtFree reports it. The qtFree flag
// only affects the angle-bracket Qt check in CheckIncludes.
struct Rule {
    std::string_view folder;
    bool qtFree;
    // Folders it may include besides its own; "gui/*" stands for every feature folder.
    std::vector<std::string_view> below;
};

// Each layer may include every layer listed before it in its own row. The toolkit rests on core
// and data only; a feature folder of the windows never includes another feature nor gui/main.
const std::vector<Rule>& Rules()
{
    static const std::vector<Rule> rules = {
        {"core", true, {}},
        {"data", true, {"core"}},
        {"macros", true, {"core", "data"}},
        {"device", true, {"core", "data", "macros"}},
        {"platform/base", true, {"core", "data", "macros", "device"}},
        {"platform", false, {"core", "data", "macros", "device", "platform/base"}},
        {"ui", false, {"core", "data"}},
        {"resources", false, {}},
        {"gui", false, {"core", "data", "macros", "device", "platform/base", "platform", "ui", "resources"}},
        {"gui/buttons", false,
         {"core", "data", "macros", "device", "platform/base", "platform", "ui", "resources", "gui"}},
        {"gui/profiles", false,
         {"core", "data", "macros", "device", "platform/base", "platform", "ui", "resources", "gui"}},
        {"gui/settings", false,
         {"core", "data", "macros", "device", "platform/base", "platform", "ui", "resources", "gui"}},
        {"gui/status", false,
         {"core", "data", "macros", "device", "platform/base", "platform", "ui", "resources", "gui"}},
        {"gui/macros", false,
         {"core", "data", "macros", "device", "platform/base", "platform", "ui", "resources", "gui"}},
        {"gui/main", false,
         {"core", "data", "macros", "device", "platform/base", "platform", "ui", "resources", "gui", "gui/*"}},
        {"app", false,
         {"core", "data", "macros", "device", "platform/base", "platform", "ui", "resources", "gui", "gui/*"}},
    };
    return rules;
}

// Exact string match over the table; unknown folders give nullptr. The empty string that FolderOf
// returns for a top-level file is one of them.
const Rule* RuleOf(std::string_view folder)
{
    for (const Rule& rule : Rules())
        if (rule.folder == folder)
            return &rule;
    return nullptr;
}

} // namespace

// Worked cases: "gui/main/vexmo_dlg.h" gives "gui/main"; "gui/x.h" has no second slash and gives
// "gui"; "platform/base/sim_wire.h" gives "platform/base"; "platform/other/x.h" gives "platform";
// "core/a/b.h" gives "core"; "x.moc" gives "". A deeper path keeps only two components, so
// "gui/a/b/c.h" gives "gui/a".
std::string FolderOf(std::string_view path)
{
    const auto slash = path.find('/');
    if (slash == std::string_view::npos)
        return {};
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = path.substr(slash + 1);
    const auto second = rest.find('/');
    if (second != std::string_view::npos && (first == "gui" || (first == "platform" && rest.substr(0, second) == "base")))
        return std::string(path.substr(0, slash + 1 + second));
    return std::string(first);
}

bool MayInclude(std::string_view from, std::string_view to)
{
    const Rule* rule = RuleOf(from);
    if (!rule || !RuleOf(to))
        return false;
    if (from == to)
        return true;
    const bool toFeature = to.substr(0, 4) == "gui/";
    return std::any_of(rule->below.begin(), rule->below.end(),
                       [&](std::string_view b) { return b == to || (b == "gui/*" && toFeature); });
}

// Unknown folders give false, so they never get the Qt check. CheckIncludes reports them
// separately.
bool MustBeQtFree(std::string_view folder)
{
    const Rule* rule = RuleOf(folder);
    return rule && rule->qtFree;
}

std::vector<Violation> CheckIncludes(const std::filesystem::path& srcRoot)
{
    namespace fs = std::filesystem;
    // Only an include that starts the line, possibly after white space, is matched, and the first
    // quoted path is captured. The qt pattern takes angle-bracket headers whose name starts with
    // "Q", lowercase "q" or "qt" names ending in ".h", and paths under a "Qt..." directory.
    static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    static const std::regex qt(R"(^\s*#\s*include\s*<(Q[A-Za-z]*|qt?[a-z]*\.h|Qt[A-Za-z]*/[^>]*)>)");

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(srcRoot)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(entry.path());
    }
    // Sorted so that the report order does not depend on the order in which the filesystem lists
    // the directories.
    std::sort(files.begin(), files.end());

    std::vector<Violation> found;
    for (const fs::path& path : files) {
        // generic_string uses '/' separators on every platform, which FolderOf relies on.
        const std::string file = fs::relative(path, srcRoot).generic_string();
        const std::string folder = FolderOf(file);
        if (!RuleOf(folder)) {
            found.push_back({file, 0, "is in a folder with no layer: " + (folder.empty() ? "src/" : folder)});
            continue;
        }
        std::ifstream in(path);
        std::string text;
        int line = 0;
        std::smatch m;
        while (std::getline(in, text)) {
            ++line;
            // A line holding a quoted include is never also checked for Qt headers. The included
            // path is read as relative to the source root, so a header named without a folder is
            // skipped here.
            if (std::regex_search(text, m, quoted)) {
                const std::string header = m[1].str();
                const std::string to = FolderOf(header);
                if (to.empty())
                    continue;
                if (!RuleOf(to))
                    found.push_back({file, line, "includes " + header + ", of a folder with no layer"});
                else if (!MayInclude(folder, to))
                    found.push_back({file, line, "includes " + header + ": " + folder + " may not include " + to});
            } else if (MustBeQtFree(folder) && std::regex_search(text, m, qt)) {
                found.push_back({file, line, "includes <" + m[1].str() + ">: " + folder + " builds without Qt"});
            }
        }
    }
    return found;
}

} // namespace vexmo::layers
