// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/stdio_file_ex.h"

#include "core/text_format.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <cerrno>
#include <climits>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexmo {

namespace {

int OpenRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A read-only file is one whose permission bits let nobody write it, or one this process may not
// write. The bits are checked as well as access(), because access() lets root write anything.
bool IsWritable(const std::string& path, const struct stat& st)
{
    return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

std::string FolderOf(const std::string& path);

// The kernel's rule for links in shared folders (protected_symlinks): in a sticky folder that
// others may write, such as /tmp, a link is followed only when it belongs to the user or to the
// folder's owner. Resolving links here bypasses the kernel's check, so it is made again: another
// user could otherwise plant /tmp/<export name> as a link into this user's home and have an
// export replace any of their files.
bool MayFollowLink(const std::string& link, const struct stat& linkStat)
{
    struct stat folder;
    if (::stat(FolderOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid;
}

// Follows symbolic links (also dangling ones) to the path that a plain open would write to, so
// that replacing the file keeps the link in place. Empty when a link may not be followed.
std::string ResolveLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (!MayFollowLink(path, st))
            return {};
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
            return path;
        std::string next(target, static_cast<std::size_t>(n));
        if (next[0] != '/') {
            const auto slash = path.rfind('/');
            if (slash != std::string::npos)
                next = path.substr(0, slash + 1) + next;
        }
        path = std::move(next);
    }
    return path;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Makes a finished rename durable; failure only weakens durability, never the content.
void SyncFolder(const std::string& folder)
{
    const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Creates a new, empty file next to `target` with a name nobody else uses, readable by the user
// alone: the program's files and its exports hold profiles and recorded keystrokes. A target
// that exists gives the new file its own mode afterwards.
int CreateTempFile(const std::string& target, std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(target);
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned n = counter.fetch_add(1, std::memory_order_relaxed);
        tempPath = folder + "/." + name + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(n);
        const int fd = OpenRetrying(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

CStdioFileEx::~CStdioFileEx()
{
    if (fd_ < 0)
        return; // memory being read needs nothing done
    if (mode_ == Mode::Write && std::uncaught_exceptions() > 0)
        Abort();
    else
        Close();
}

void CStdioFileEx::Reset()
{
    fd_ = -1;
    memory_ = false;
    view_ = nullptr;
    position_ = 0;
    buffer_.clear();
    buffer_.shrink_to_fit();
    bufferPos_ = 0;
    bufferLen_ = 0;
    failed_ = false;
    atEnd_ = false;
    targetPath_.clear();
    tempPath_.clear();
}

void CStdioFileEx::OpenMemory(const void* data, std::size_t size)
{
    if (IsOpen())
        Close();
    Reset();
    memory_ = true;
    mode_ = Mode::Read;
    view_ = static_cast<const unsigned char*>(data);
    bufferLen_ = data ? size : 0;
    atEnd_ = true; // nothing more comes after these bytes
}

bool CStdioFileEx::Open(const std::u16string& path, Mode mode, std::uint64_t maxBytes)
{
    if (IsOpen())
        Close();
    Reset();
    const std::string native = Utf16ToUtf8(path);
    if (native.empty())
        return false;

    if (mode == Mode::Read || mode == Mode::ReadInput) {
        const bool own = mode == Mode::Read;
        // Non-blocking only so that opening a FIFO handed in as input cannot hang; regular files
        // ignore the flag.
        const int fd = OpenRetrying(native.c_str(),
                                    own ? O_RDWR | O_CLOEXEC : O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (own && !IsWritable(native, st)) ||
            static_cast<std::uint64_t>(st.st_size) > maxBytes) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        mode_ = Mode::Read; // both read modes read alike once open
        buffer_.resize(kBufferSize);
        view_ = buffer_.data();
        return true;
    }

    const std::string target = ResolveLinks(native);
    if (target.empty())
        return false;
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || !IsWritable(target, st)))
        return false;
    std::string tempPath;
    const int fd = CreateTempFile(target, tempPath);
    if (fd < 0)
        return false;
    if (exists)
        ::fchmod(fd, st.st_mode & 07777);
    fd_ = fd;
    mode_ = Mode::Write;
    targetPath_ = target;
    tempPath_ = std::move(tempPath);
    buffer_.reserve(kBufferSize);
    return true;
}

bool CStdioFileEx::FlushBuffer()
{
    std::size_t done = 0;
    while (!failed_ && done < bufferLen_) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, bufferLen_ - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            failed_ = true;
    }
    buffer_.clear();
    bufferLen_ = 0;
    return !failed_;
}

bool CStdioFileEx::WriteString(std::u16string_view text)
{
    if (fd_ < 0 || mode_ != Mode::Write)
        return false;
    if (failed_)
        return false;
    if (position_ == 0) {
        buffer_.push_back(0xFF);
        buffer_.push_back(0xFE);
        bufferLen_ += 2;
        position_ += 2;
    }
    for (const char16_t unit : text) {
        if (bufferLen_ + 2 > kBufferSize && !FlushBuffer())
            return false;
        buffer_.push_back(static_cast<unsigned char>(unit & 0xFF));
        buffer_.push_back(static_cast<unsigned char>(unit >> 8));
        bufferLen_ += 2;
    }
    position_ += 2 * static_cast<std::uint64_t>(text.size());
    return true;
}

bool CStdioFileEx::FillBuffer()
{
    if (atEnd_)
        return false;
    // A code unit may have been cut by the previous read: its first byte moves to the front.
    const std::size_t kept = bufferLen_ - bufferPos_;
    if (kept > 0 && bufferPos_ > 0)
        std::memmove(buffer_.data(), buffer_.data() + bufferPos_, kept);
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.data() + kept, buffer_.size() - kept);
    } while (n < 0 && errno == EINTR);
    bufferPos_ = 0;
    bufferLen_ = kept;
    if (n <= 0) {
        atEnd_ = true; // a read error ends the file like its end does
        return false;
    }
    bufferLen_ += static_cast<std::size_t>(n);
    return true;
}

bool CStdioFileEx::ReadByte(unsigned char& byte)
{
    if (bufferPos_ == bufferLen_ && !FillBuffer())
        return false;
    byte = view_[bufferPos_++];
    ++position_;
    return true;
}

bool CStdioFileEx::ReadString(std::u16string& line)
{
    line.clear();
    if (!IsOpen() || mode_ != Mode::Read)
        return false;
    if (position_ == 0) {
        unsigned char ignored;
        if (ReadByte(ignored))
            ReadByte(ignored);
    }
    // Whole blocks at a time: find the next LF unit in what is held, take everything up to it at
    // once, and read more only when the line goes on past the held bytes.
    for (;;) {
        const std::size_t held = (bufferLen_ - bufferPos_) & ~std::size_t(1);
        if (held == 0) {
            if (!FillBuffer())
                break; // a final odd byte is ignored
            continue;
        }
        const unsigned char* bytes = view_ + bufferPos_;
        std::size_t taken = held;
        bool ended = false;
        for (std::size_t from = 0; from < held;) {
            const void* hit = std::memchr(bytes + from, '\n', held - from);
            if (!hit)
                break;
            const std::size_t at = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
            if (at % 2 == 0 && bytes[at + 1] == 0) {
                taken = at + 2;
                ended = true;
                break;
            }
            from = at + 1;
        }
        const std::size_t before = line.size();
        const std::size_t kept = std::min(taken / 2, kMaxLineUnits - before);
        line.resize(before + kept);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(line.data() + before, bytes, 2 * kept);
        } else {
            for (std::size_t k = 0; k < kept; ++k)
                line[before + k] = static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
        }
        bufferPos_ += taken;
        position_ += taken;
        if (ended)
            break;
    }
    if (line.size() >= 2 && line.back() == u'\n')
        line.pop_back();
    return !line.empty();
}

void CStdioFileEx::Abort()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    if (mode_ == Mode::Write)
        ::unlink(tempPath_.c_str());
    Reset();
}

bool CStdioFileEx::Close()
{
    if (memory_) {
        Reset();
        return true;
    }
    if (fd_ < 0)
        return false;
    if (mode_ == Mode::Read) {
        ::close(fd_);
        Reset();
        return true;
    }
    bool ok = FlushBuffer();
    if (ok && ::fsync(fd_) != 0)
        ok = false;
    if (::close(fd_) != 0)
        ok = false;
    if (ok && ::rename(tempPath_.c_str(), targetPath_.c_str()) != 0)
        ok = false;
    if (ok)
        SyncFolder(FolderOf(targetPath_));
    else
        ::unlink(tempPath_.c_str());
    Reset();
    return ok;
}

bool IsReplaceableFile(const std::u16string& path)
{
    const std::string target = ResolveLinks(Utf16ToUtf8(path));
    struct stat st;
    return !target.empty() && ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsWritable(target, st);
}

bool PathIsMissing(const std::u16string& path)
{
    struct stat st;
    const std::string native = Utf16ToUtf8(path);
    if (::lstat(native.c_str(), &st) == 0)
        return false;
    return errno == ENOENT || errno == ENOTDIR;
}

} // namespace vexmo
