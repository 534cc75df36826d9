// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/unreadable_copy.h"

#include "core/text_format.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexmo {

namespace {

std::mutex keptMutex;
std::vector<std::u16string> kept;

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CopyFile(int from, const std::string& to)
{
    const std::string temp = to + ".part";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0 || !(ok = WriteAll(fd, buffer, static_cast<std::size_t>(n))))
            break;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), to.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

// Whether the copy kept earlier holds the same bytes as the file at `fd`: a file that stays
// damaged across starts (the library, until its next save) was already told of.
bool AlreadyKept(int fd, const struct stat& st, const std::string& copy)
{
    const int copyFd = ::open(copy.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (copyFd < 0)
        return false;
    struct stat copySt;
    bool same = ::fstat(copyFd, &copySt) == 0 && S_ISREG(copySt.st_mode) && copySt.st_size == st.st_size;
    char a[16 * 1024], b[16 * 1024];
    for (off_t at = 0; same && at < st.st_size;) {
        const ssize_t n = ::pread(fd, a, sizeof a, at);
        same = n > 0 && ::pread(copyFd, b, static_cast<std::size_t>(n), at) == n &&
               std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
        at += n > 0 ? n : 0;
    }
    ::close(copyFd);
    return same;
}

} // namespace

std::u16string UnreadableCopyPath(const std::u16string& path)
{
    return path + u".unreadable";
}

bool KeepUnreadableCopy(const std::u16string& path)
{
    const std::string native = Utf16ToUtf8(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const std::string copy = Utf16ToUtf8(UnreadableCopyPath(path));
    const bool worthKeeping = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                              !AlreadyKept(fd, st, copy);
    const bool copied = worthKeeping && CopyFile(fd, copy);
    ::close(fd);
    if (copied) {
        const std::lock_guard lock(keptMutex);
        kept.push_back(path);
    }
    return copied;
}

std::vector<std::u16string> TakeFilesKeptAside()
{
    const std::lock_guard lock(keptMutex);
    return std::exchange(kept, {});
}

} // namespace vexmo
