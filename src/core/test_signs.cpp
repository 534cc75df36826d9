// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/test_signs.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace vexmo {

namespace {

const char* SignsPath()
{
    const char* path = std::getenv("VEXMO_TEST_SIGNS");
    return path && *path ? path : nullptr;
}

} // namespace

bool TestSignsWanted()
{
    return SignsPath() != nullptr;
}

void TestSign(std::string_view line)
{
    const char* path = SignsPath();
    if (!path)
        return;
    // One write with O_APPEND: a reader never sees half a line, nor two lines mixed.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text(line);
    text += '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

} // namespace vexmo
