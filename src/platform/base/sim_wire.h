// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The line-based connection to vexmo-mouse-sim's socket: one text line per request, one per
// reply (see tools/mouse-sim/README.md), payloads as hex. Shared by the program's simulated
// HID backend, its watch connection, the simulator itself and its control command.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vexmo {

// The first words of the answer to an open that the simulated mouse refuses for want of
// permission, as a hidraw node that belongs to root does.
inline constexpr const char* kSimAccessDeniedReply = "err access denied";

// The longest line either end takes. A longer one ends the connection: no answer of the protocol
// comes near it, and a peer that sends one is broken or hostile.
inline constexpr size_t kSimMaxLine = 64 * 1024;

// The socket named by VEXMO_MOUSE_SIM; empty when the variable is unset or empty.
std::string SimSocketPathFromEnv();

std::string SimToHex(const uint8_t* data, size_t len);
// Lower or upper case, even length; nullopt otherwise.
std::optional<std::vector<uint8_t>> SimFromHex(const std::string& hex);

// Splits at runs of spaces.
std::vector<std::string> SimSplitWords(const std::string& line);

// The effective user id of the process at the other end of a connected Unix socket, as the
// kernel recorded it at connect (or listen) time; nullopt when it cannot be had.
std::optional<uid_t> SimPeerUid(int fd);
// Whether the other end of fd may be talked to: only a process running as our own user. The
// simulator hears every report the program sends, macros included, and the program believes
// what the simulator answers, so a socket in a shared folder served by someone else must not
// be used. Root is no exception either way: root talks to root only, and a user's program does
// not talk to a simulator root serves. False with the reason in *why.
bool SimPeerTrusted(int fd, std::string* why = nullptr);

// A connected Unix stream socket read and written a line at a time. Owns the descriptor.
class SimLineSocket {
public:
    SimLineSocket() = default;
    explicit SimLineSocket(int fd) : fd_(fd) {}
    ~SimLineSocket();
    SimLineSocket(const SimLineSocket&) = delete;
    SimLineSocket& operator=(const SimLineSocket&) = delete;
    SimLineSocket(SimLineSocket&& other) noexcept;
    SimLineSocket& operator=(SimLineSocket&& other) noexcept;

    // Connects to the socket at path, and keeps the connection only when SimPeerTrusted allows
    // the process serving it; false with a message in *error when it cannot, and *refused set
    // when it was the peer that was refused.
    bool Connect(const std::string& path, int timeoutMs, std::string* error = nullptr,
                 bool* refused = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Sends line + '\n'. False when the peer is gone or the send times out.
    bool SendLine(const std::string& line, int timeoutMs);
    // Reads up to the next '\n' (not included). timeoutMs < 0 waits without limit. False on
    // end of stream, error, timeout, or a line longer than maxLength; the last one also ends
    // the connection, as nothing after it could be read in step.
    bool ReadLine(std::string& line, int timeoutMs, size_t maxLength = kSimMaxLine);
    // What the socket holds now, up to about maxBytes, taken into the buffer without waiting.
    enum class Intake { Some, Nothing, Ended };
    // Ended when the peer has gone, on an error, or when the buffer holds more than
    // kSimMaxLine without a line end (the connection is then ended).
    Intake ReceiveAvailable(size_t maxBytes);
    // True when a whole line is already buffered, so ReadLine will not touch the socket.
    bool HasBufferedLine() const;
    // Sends a request and reads its reply line, both within timeoutMs. A reply that does not
    // come in time ends the connection: arriving later, it would be taken for the answer to
    // the next request.
    bool Request(const std::string& line, std::string& reply, int timeoutMs);

    // Ends both directions: a ReadLine blocked on another thread returns false. The
    // descriptor stays valid until Close or destruction.
    void Shutdown();
    void Close();

private:
    bool SendLineBy(const std::string& line, bool limited,
                    std::chrono::steady_clock::time_point deadline);
    bool ReadLineBy(std::string& line, bool limited,
                    std::chrono::steady_clock::time_point deadline, size_t maxLength);

    int fd_ = -1;
    std::string buffer_;
};

} // namespace vexmo
