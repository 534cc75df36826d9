// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/sim_wire.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vexmo {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until deadline for poll(); -1 when there is no deadline.
int Remaining(bool limited, SteadyClock::time_point deadline)
{
    // Without a limit, poll gets -1 and waits for as long as it takes.
    if (!limited)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    // A deadline already passed gives 0, so poll checks once without waiting.
    return left.count() > 0 ? int(left.count()) : 0;
}

// True when poll reports the descriptor. That includes POLLERR and POLLHUP, so the caller's next
// send or recv then meets the error itself. An EINTR retries with the time left recomputed; a
// timeout or any other error gives false.
bool WaitFor(int fd, short events, bool limited, SteadyClock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, Remaining(limited, deadline));
        if (r > 0)
            return true;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// -1 for any character that is not a hex digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string SimSocketPathFromEnv()
{
    const char* value = std::getenv("VEXMO_MOUSE_SIM");
    return value ? std::string(value) : std::string();
}

std::string SimToHex(const uint8_t* data, size_t len)
{
    // Each byte becomes two lower-case digits, high nibble first: 0x3A gives "3a".
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (size_t i = 0; i < len; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

std::optional<std::vector<uint8_t>> SimFromHex(const std::string& hex)
{
    // An odd length is refused before any digit is read. An empty string gives an empty vector.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = HexDigit(hex[2 * i]);
        int lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // For "3A", hi 3 and lo 10 give 3 << 4 | 10 = 0x3A.
        out[i] = uint8_t(hi << 4 | lo);
    }
    return out;
}

std::vector<std::string> SimSplitWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    // Only ' ' separates words, so a tab stays inside a word. Leading, trailing or repeated spaces
    // give no empty words: " a  b " gives {"a", "b"}.
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

SimLineSocket::~SimLineSocket()
{
    Close();
}

// The moved-from object gets -1, so its destructor does not close the descriptor that is now ours.
SimLineSocket::SimLineSocket(SimLineSocket&& other) noexcept
    : fd_(other.fd_), buffer_(std::move(other.buffer_))
{
    other.fd_ = -1;
}

SimLineSocket& SimLineSocket::operator=(SimLineSocket&& other) noexcept
{
    // Without this check, a self-move would close our own descriptor in Close.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        buffer_ = std::move(other.buffer_);
        other.fd_ = -1;
    }
    return *this;
}

std::optional<uid_t> SimPeerUid(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    // The length check makes sure the kernel filled the whole ucred.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

bool SimPeerTrusted(int fd, std::string* why)
{
    // The peer is compared with the effective uid, which is also what SO_PEERCRED records.
    const uid_t own = geteuid();
    const std::optional<uid_t> peer = SimPeerUid(fd);
    if (peer && *peer == own)
        return true;
    if (why)
        *why = peer ? "it runs as uid " + std::to_string(*peer) + ", not as uid " + std::to_string(own)
                    : std::string("its user cannot be told: ") + std::strerror(errno);
    return false;
}

bool SimLineSocket::Connect(const std::string& path, int timeoutMs, std::string* error, bool* refused)
{
    // Any earlier connection is dropped first. Every failure below goes through `fail`, which
    // leaves the socket closed.
    Close();
    if (refused)
        *refused = false;
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        Close();
        return false;
    };
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path needs room for a terminating zero. addr was zeroed, so the memcpy leaves one in
    // place.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return fail("bad socket path \"" + path + "\"");
    std::memcpy(addr.sun_path, path.data(), path.size());

    // The socket is non-blocking so that connect and each later send and recv can be bounded by a
    // deadline through poll.
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0)
        return fail(std::string("socket: ") + std::strerror(errno));
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // EINPROGRESS or EAGAIN means the connect is still pending. Any other error fails at once.
        if (errno != EINPROGRESS && errno != EAGAIN)
            return fail("cannot connect to " + path + ": " + std::strerror(errno));
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
        // A negative timeoutMs waits without limit.
        if (!WaitFor(fd_, POLLOUT, timeoutMs >= 0, deadline))
            return fail("cannot connect to " + path + ": timed out");
        int soError = 0;
        socklen_t len = sizeof soError;
        // Once the socket is writable, SO_ERROR holds the outcome of the pending connect, 0 being
        // success.
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0)
            return fail("cannot connect to " + path + ": " + std::strerror(soError));
    }
    std::string why;
    // The peer is checked only once connected, since SO_PEERCRED needs a connection. A socket
    // served by another user is closed, and *refused tells the caller why.
    if (!SimPeerTrusted(fd_, &why)) {
        if (refused)
            *refused = true;
        return fail("refusing the simulated mouse at " + path + ": " + why +
                    "; another user may have put it there");
    }
    return true;
}

bool SimLineSocket::SendLine(const std::string& line, int timeoutMs)
{
    const bool limited = timeoutMs >= 0;
    // With no limit, the deadline is never read.
    return SendLineBy(line, limited, SteadyClock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0));
}

bool SimLineSocket::SendLineBy(const std::string& line, bool limited, SteadyClock::time_point deadline)
{
    if (fd_ < 0)
        return false;
    const std::string data = line + '\n';
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a vanished peer give EPIPE instead of a SIGPIPE. MSG_DONTWAIT leaves
        // all waiting to poll, so the deadline holds.
        ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            // A partial send goes on from where it stopped.
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd_, POLLOUT, limited, deadline))
                return false;
            continue;
        }
        // A return of 0, or any error other than EINTR or EAGAIN, means failure.
        return false;
    }
    return true;
}

bool SimLineSocket::HasBufferedLine() const
{
    return buffer_.find('\n') != std::string::npos;
}

bool SimLineSocket::ReadLine(std::string& line, int timeoutMs, size_t maxLength)
{
    const bool limited = timeoutMs >= 0;
    return ReadLineBy(line, limited, SteadyClock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0),
                      maxLength);
}

bool SimLineSocket::ReadLineBy(std::string& line, bool limited, SteadyClock::time_point deadline,
                               size_t maxLength)
{
    if (fd_ < 0)
        return false;
    for (;;) {
        size_t end = buffer_.find('\n');
        // end is the length of the line, so a line of exactly maxLength bytes is still accepted.
        if (end != std::string::npos && end <= maxLength) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        // A newline past maxLength, or more than maxLength bytes with none, means the stream
        // cannot be put back in step. It is shut down and the buffer dropped.
        if (end != std::string::npos || buffer_.size() > maxLength) {
            Shutdown();
            buffer_.clear();
            return false;
        }
        // Never more than the line may still hold, so that an endless line costs no memory.
        char chunk[4096];
        // The check above keeps buffer_.size() at or below maxLength here, so room is at least 1.
        // The buffer grows to at most maxLength + 1 bytes, enough to see an overlong line. With
        // maxLength 10 and 4 bytes buffered, room is 7.
        const size_t room = std::min(sizeof chunk, maxLength + 1 - buffer_.size());
        ssize_t n = recv(fd_, chunk, room, MSG_DONTWAIT);
        if (n > 0) {
            buffer_.append(chunk, size_t(n));
            continue;
        }
        // The peer has closed. A partial line stays in the buffer.
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (!WaitFor(fd_, POLLIN, limited, deadline))
            return false;
    }
}

SimLineSocket::Intake SimLineSocket::ReceiveAvailable(size_t maxBytes)
{
    if (fd_ < 0)
        return Intake::Ended;
    size_t taken = 0;
    // Reading stops when the socket would block, when maxBytes has been taken, or on end or error.
    while (taken < maxBytes) {
        char chunk[4096];
        ssize_t n = recv(fd_, chunk, std::min(sizeof chunk, maxBytes - taken), MSG_DONTWAIT);
        if (n > 0) {
            buffer_.append(chunk, size_t(n));
            taken += size_t(n);
            const size_t lastEnd = buffer_.rfind('\n');
            // Only the bytes after the last newline are an unfinished line. For "ab\ncd", lastEnd
            // is 2 and open is 5 - 2 - 1 = 2.
            const size_t open = lastEnd == std::string::npos ? buffer_.size() : buffer_.size() - lastEnd - 1;
            if (open > kSimMaxLine) {
                Shutdown();
                buffer_.clear();
                return Intake::Ended;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of stream or an error gives Ended, even when bytes were taken in this call. Those
        // bytes stay in the buffer.
        return Intake::Ended;
    }
    return taken > 0 ? Intake::Some : Intake::Nothing;
}

bool SimLineSocket::Request(const std::string& line, std::string& reply, int timeoutMs)
{
    const bool limited = timeoutMs >= 0;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    // One deadline covers both the send and the reply.
    if (SendLineBy(line, limited, deadline) && ReadLineBy(reply, limited, deadline, kSimMaxLine))
        return true;
    // On any failure the connection is shut down, so a reply that comes late cannot be read as the
    // answer to the next request.
    Shutdown();
    return false;
}

void SimLineSocket::Shutdown()
{
    // shutdown rather than close, so a thread blocked on this descriptor returns while the
    // descriptor number stays in use and cannot be reused.
    if (fd_ >= 0)
        shutdown(fd_, SHUT_RDWR);
}

void SimLineSocket::Close()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    // The buffer is cleared as well, so a reconnected object starts without the old connection's
    // bytes.
    buffer_.clear();
}

} // namespace vexmo
