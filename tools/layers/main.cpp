// SPDX-License-Identifier: GPL-2.0-or-later
// vexmo-layers SRC: prints every include under SRC that breaks the layering, as file:line, and
// exits with 1 when there is one.

#include "layer_rules.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexmo-layers SRC-FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    if (!std::filesystem::is_directory(root)) {
        std::fprintf(stderr, "vexmo-layers: %s is not a folder\n", argv[1]);
        return 2;
    }
    const auto violations = vexmo::layers::CheckIncludes(root);
    for (const auto& v : violations)
        std::printf("src/%s:%d: %s\n", v.file.c_str(), v.line, v.message.c_str());
    if (!violations.empty()) {
        std::printf("%zu include(s) break the layering (see the README's Layout section)\n", violations.size());
        return 1;
    }
    return 0;
}
