#pragma once
// Where the user's files live, worked out without creating anything, so that a tool that only
// reads them leaves no folders behind.

#include <string>

namespace vexmo {

// $XDG_CONFIG_HOME (default ~/.config; a relative value counts as unset) +
// "/QuorvaneData20230718A/".
std::u16string DataFolderPath();

} // namespace vexmo
