// SPDX-License-Identifier: GPL-2.0-or-later
#include "input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexmo::ctl {

std::string InputFileProblem(const std::string& path, std::uint64_t maxBytes)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is judged by its target. errno is
    // read before any other call can change it.
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return "there is no such file";
        if (errno == ENOTDIR)
            return "a part of its path is not a folder";
        return std::string("it cannot be looked at (") + std::strerror(errno) + ")";
    }
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a file";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    // Opened as the reader opens it: the permission bits alone do not tell (root, ACLs).
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    // A failed open reports the system's reason, such as Permission denied.
    if (fd < 0)
        return std::string("it may not be read (") + std::strerror(errno) + ")";
    // The descriptor only proves that the file opens, so it is closed at once.
    close(fd);
    // The size is checked after the open, so an unreadable file is reported for its permissions
    // rather than its size.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return "it is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
               " such a file may have";
    // An empty result means the file system has no complaint about the file.
    return {};
}

} // namespace vexmo::ctl
