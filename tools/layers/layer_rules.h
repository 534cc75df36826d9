// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which folder of src/ may include which: the layers from the ground up, the toolkit beside them,
// the windows by feature, start-up on top. The build links one library per layer, so most upward
// calls fail to link; this check also catches the ones a header alone carries (inline code,
// constants, types).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vexmo::layers {

// The folder an src-relative path belongs to: "platform/base" and "gui/<feature>" are folders of
// their own, a file directly in gui/ belongs to "gui", anything else to its first component.
// Empty for a path without a folder.
std::string FolderOf(std::string_view relativePath);

// True when code in `from` may include a header of `to` (the same folder always may). False for
// a folder the rules do not know.
bool MayInclude(std::string_view from, std::string_view to);

// True for the folders that must build without Qt.
bool MustBeQtFree(std::string_view folder);

struct Violation {
    std::string file; // relative to the scanned root
    int line = 0;
    std::string message;
};

// Reads every .h and .cpp file under `srcRoot` and returns each include that breaks the rules:
// a project header of a folder above (or beside) the file's own, a project header of a folder the
// rules do not know, a Qt header in a Qt-free folder, and a file in a folder the rules do not
// know. Quoted includes without a folder ("x.moc") are the file's own business and pass.
std::vector<Violation> CheckIncludes(const std::filesystem::path& srcRoot);

} // namespace vexmo::layers
