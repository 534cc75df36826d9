// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/data_folder.h"

#include "core/text_format.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexmo {

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

void MakeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        if (slash == std::string::npos)
            return;
    }
}

// Narrows the mode of `fd` (a folder or a regular file the user owns) to the user's bits.
void Narrow(int fd, const std::string& path, std::vector<std::string>& narrowed)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) == 0)
        return;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return;
    if (::fchmod(fd, st.st_mode & 07700) == 0)
        narrowed.push_back(path);
}

// The folder itself, then its entries; subfolders one level deep are enough for the program's
// own layout (config/), and a bound keeps a planted deep tree from costing the start.
void NarrowTree(const std::string& path, int depth, std::vector<std::string>& narrowed)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    Narrow(fd, path, narrowed);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string child = path + "/" + name;
        // Looked at without opening: at every start nearly every file is private already.
        struct stat st;
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
            continue; // links stay as they are: they may point anywhere
        if (S_ISDIR(st.st_mode)) {
            if (depth > 0)
                NarrowTree(child, depth - 1, narrowed);
            continue;
        }
        if (!S_ISREG(st.st_mode) || (st.st_mode & 077) == 0)
            continue;
        // Opened for the change, so the mode changed is that of the file looked at.
        const int childFd = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (childFd < 0)
            continue;
        Narrow(childFd, child, narrowed);
        ::close(childFd);
    }
    ::closedir(dir);
}

} // namespace

std::vector<std::string> MakeDataFolderPrivate(const std::string& folder)
{
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    MakeFolders(base + "/config");
    std::vector<std::string> narrowed;
    NarrowTree(base, 1, narrowed);
    return narrowed;
}

std::u16string DataFolderPath()
{
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        base = config;
    else
        base = HomeFolder() + "/.config";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return Utf8ToUtf16(base + "/QuorvaneData20230718A/");
}

} // namespace vexmo
