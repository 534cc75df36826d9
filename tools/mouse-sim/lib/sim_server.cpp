// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim_server.h"

#include "platform/base/sim_wire.h"
#include "sim_control.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vexmo {

namespace {

// How often a connection blocked on the mouse looks whether its client or the server is gone.
constexpr int kCheckMs = 50;
// A client that does not take its replies within this time is dropped.
constexpr int kSendTimeoutMs = 5000;
// Passed to ReadLine as the longest request line a connection will take.
constexpr size_t kMaxRequest = kSimMaxLine;

} // namespace

// One per accepted client; it is owned by connections_ under mutex_. The thread runs Serve and
// sets finished as its last step, so ReapFinished can join a finished connection without waiting
// long.
struct SimServer::Connection {
    SimLineSocket socket;
    std::thread thread;
    std::atomic<bool> finished{false};
};

// An open handle shared by the connections attached to it; closed with the last of them.
struct SimServer::SharedHandle {
    // Each attached connection holds a shared_ptr, while handles_ keeps only weak_ptrs. The mouse
    // handle is therefore closed when the last connection using it drops its pointer, for example
    // when its Serve returns.
    SharedHandle(SimMouse& m, SimMouse::Handle h) : mouse(m), handle(h) {}
    ~SharedHandle() { mouse.Close(handle); }
    SimMouse& mouse;
    SimMouse::Handle handle;
};

// Nothing listens until Start succeeds.
SimServer::SimServer(SimMouse& mouse, std::string socketPath)
    : mouse_(mouse), socketPath_(std::move(socketPath))
{
}

SimServer::~SimServer()
{
    Stop();
}

// Steps, in order: check the path, deal with a file already at the path, bind under a private
// umask, listen, make the wake pipe, then start the accept thread. On failure it returns false,
// sets *error when given, and leaves listenFd_ at -1.
bool SimServer::Start(std::string* error)
{
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        if (listenFd_ >= 0)
            close(listenFd_);
        listenFd_ = -1;
        return false;
    };
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zeroed and memcpy copies no terminator, so the size check keeps at least one zero
    // byte at the end of sun_path. A path exactly as long as sun_path is refused.
    if (socketPath_.empty() || socketPath_.size() >= sizeof addr.sun_path)
        return fail("socket path is empty or too long: \"" + socketPath_ + "\"");
    std::memcpy(addr.sun_path, socketPath_.data(), socketPath_.size());

    struct stat st{};
    // lstat judges the path itself, so a symlink is not S_ISSOCK and is refused rather than
    // followed.
    if (lstat(socketPath_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return fail(socketPath_ + " exists and is not a socket");
        // A successful connect means a live server owns the path. A refused probe is reported as
        // another user's server. Only when neither happens is the file treated as stale and
        // unlinked, so bind does not fail with EADDRINUSE.
        SimLineSocket probe;
        std::string why;
        bool refused = false;
        if (probe.Connect(socketPath_, 500, &why, &refused))
            return fail("another simulator already serves " + socketPath_);
        if (refused)
            return fail("another user's process serves " + socketPath_ + ": " + why);
        unlink(socketPath_.c_str());
    }

    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return fail(std::string("socket: ") + std::strerror(errno));
    // The socket file is made for our own user alone (connecting needs write permission on
    // it): every report the program sends, its macros too, passes through here. The mask is
    // the process's, so it is put back at once; the simulator binds before it starts a thread.
    const mode_t oldMask = umask(077);
    const int bound = bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // errno is saved right after bind so the message reports bind's own error, whatever the
    // following calls do.
    const int bindErrno = errno;
    umask(oldMask);
    if (bound != 0)
        return fail("cannot bind " + socketPath_ + ": " + std::strerror(bindErrno));
    if (listen(listenFd_, 64) != 0)
        return fail(std::string("listen: ") + std::strerror(errno));
    // Stop writes one byte to wakePipe_[1]; AcceptLoop polls wakePipe_[0] so it can leave its
    // unbounded poll.
    if (pipe2(wakePipe_, O_CLOEXEC) != 0)
        return fail(std::string("pipe: ") + std::strerror(errno));
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

// Steps, in order: wake and join the accept thread so no connection is added later, shut down
// every socket to end blocked ReadLine calls, then join the threads. Serve calls blocked in the
// mouse notice stopping_ within kCheckMs.
void SimServer::Stop()
{
    // exchange makes every call after the first return at once, so an explicit Stop followed by
    // the destructor is harmless.
    if (stopping_.exchange(true))
        return;
    if (wakePipe_[1] >= 0) {
        const char c = 0;
        (void)!write(wakePipe_[1], &c, 1);
    }
    if (acceptThread_.joinable())
        acceptThread_.join();
    // The connections are swapped out under the lock and joined after it is released, because
    // Serve takes mutex_ for open, attach and quit and would deadlock against a join done under
    // the lock.
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(mutex_);
        for (auto& c : connections_)
            c->socket.Shutdown();
        connections.swap(connections_);
    }
    for (auto& c : connections)
        if (c->thread.joinable())
            c->thread.join();
    connections.clear();
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        // The socket file is removed only while this server holds a listening socket.
        unlink(socketPath_.c_str());
    }
    for (int& fd : wakePipe_)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    // A WaitForQuit caller wakes on Stop even if no client sent quit.
    RequestQuit();
}

// The predicate covers a quit requested before the wait began, as well as spurious wakeups.
void SimServer::WaitForQuit()
{
    std::unique_lock lock(mutex_);
    quitChanged_.wait(lock, [&] { return quit_; });
}

void SimServer::RequestQuit()
{
    std::lock_guard lock(mutex_);
    quit_ = true;
    quitChanged_.notify_all();
}

// Finished connections are moved out under the lock and joined after it. Because this runs only on
// each new accept, a finished thread lingers until the next accept or Stop.
void SimServer::ReapFinished()
{
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->finished) {
                done.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : done)
        c->thread.join();
}

void SimServer::AcceptLoop()
{
    while (!stopping_) {
        // The poll has no timeout; only a client or the wake pipe ends it.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event on the wake pipe, or a Stop seen here, ends the loop.
        if (fds[1].revents || stopping_)
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        // A failed accept is skipped; the loop goes on.
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A socket file the user made reachable to others (or a folder that lets them in)
        // still serves nobody but the user who started the simulator.
        std::string why;
        // The refused client gets one line, sent with MSG_DONTWAIT and MSG_NOSIGNAL, so the loop
        // neither blocks on it nor takes SIGPIPE.
        if (!SimPeerTrusted(fd, &why)) {
            std::fprintf(stderr, "vexmo-mouse-sim: refused a connection on %s: %s\n",
                         socketPath_.c_str(), why.c_str());
            const std::string text = "err refused: this simulator serves its own user only\n";
            (void)!send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            close(fd);
            continue;
        }
        ReapFinished();
        auto conn = std::make_unique<Connection>();
        conn->socket = SimLineSocket(fd);
        Connection* raw = conn.get();
        // The lock is held to the end of the iteration. stopping_ is checked under it so that a
        // Stop that began after the poll adds no connection.
        std::lock_guard lock(mutex_);
        if (stopping_)
            break;    // conn's socket closes with it
        connections_.push_back(std::move(conn));
        // raw stays valid because the list owns the Connection until it is reaped or Stop joins
        // the thread.
        raw->thread = std::thread([this, raw] {
            Serve(*raw);
            raw->socket.Shutdown();
            raw->finished = true;
        });
    }
}

// The poll uses a zero timeout. POLLRDHUP reports that the peer closed its side even when no data
// is pending, and POLLHUP, POLLERR and POLLNVAL are reported unasked.
bool SimServer::ClientGone(int fd) const
{
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

// Each request is one line of words with the command first, and replies begin with ok or err. A
// connection holds at most one device, gained by open or attach. Serve returns when the client
// closes, a reply cannot be sent within kSendTimeoutMs, the server stops, or after watch.
void SimServer::Serve(Connection& conn)
{
    std::shared_ptr<SharedHandle> handle;
    std::string line;
    // reply gives false when the line cannot be sent within kSendTimeoutMs; Serve then returns.
    auto reply = [&](const std::string& text) { return conn.socket.SendLine(text, kSendTimeoutMs); };

    // The ReadLine timeout of -1 means it blocks until a line arrives; Stop's Shutdown ends the
    // wait.
    while (!stopping_ && conn.socket.ReadLine(line, -1, kMaxRequest)) {
        const auto words = SimSplitWords(line);
        const std::string cmd = words.empty() ? std::string() : words[0];
        bool sent = true;

        bool denied = false;
        if (cmd == "enum" && words.size() == 1) {
            std::string text = "ok";
            for (const auto& i : mouse_.Interfaces())
                text += " " + i.path;
            sent = reply(text);
        } else if (cmd == "list" && words.size() == 1) {
            std::string text = "ok";
            for (const auto& i : mouse_.Interfaces()) {
                char ids[16];
                // Each interface adds its path followed by " vvvv pppp" in lowercase hex, e.g. "
                // 248a 5b2e".
                std::snprintf(ids, sizeof ids, " %04x %04x", i.attributes.VendorID,
                              i.attributes.ProductID);
                text += " " + i.path + ids;
            }
            sent = reply(text);
        } else if (cmd == "open" && words.size() == 2) {
            if (handle) {
                sent = reply("err this connection already holds a device");
            } else if (SimMouse::Handle h = mouse_.Open(words[1], &denied)) {
                handle = std::make_shared<SharedHandle>(mouse_, h);
                {
                    std::lock_guard lock(mutex_);
                    // Entries whose handle is already closed are dropped first, so handles_ lists
                    // only live handles, and the new one can then be attached by its number.
                    std::erase_if(handles_, [](const auto& kv) { return kv.second.expired(); });
                    handles_[h] = handle;
                }
                sent = reply("ok " + std::to_string(h));
            } else if (denied) {
                sent = reply(std::string(kSimAccessDeniedReply) + " to " + words[1]);
            } else {
                sent = reply("err cannot open " + words[1]);
            }
        } else if (cmd == "attach" && words.size() == 2) {
            std::shared_ptr<SharedHandle> found;
            {
                std::lock_guard lock(mutex_);
                // The number is compared as decimal text, so "attach 3" matches handle 3 but
                // "attach 03" does not.
                for (const auto& [id, weak] : handles_)
                    if (std::to_string(id) == words[1])
                        found = weak.lock();
            }
            if (handle || !found) {
                sent = reply(handle ? "err this connection already holds a device"
                                    : "err no such handle");
            } else {
                handle = found;
                sent = reply("ok");
            }
        } else if (cmd == "attributes" || cmd == "caps" || cmd == "set-feature" ||
                   cmd == "get-feature" || cmd == "read") {
            if (!handle) {
                sent = reply("err no device is open on this connection");
            } else if (cmd == "attributes" && words.size() == 1) {
                HidAttributes a;
                char text[64];
                if (mouse_.GetAttributes(handle->handle, a))
                    std::snprintf(text, sizeof text, "ok %04x %04x %04x", a.VendorID,
                                  a.ProductID, a.VersionNumber);
                else
                    std::snprintf(text, sizeof text, "err failed");
                sent = reply(text);
            } else if (cmd == "caps" && words.size() == 1) {
                HidCaps c;
                char text[80];
                if (mouse_.GetCaps(handle->handle, c))
                    std::snprintf(text, sizeof text, "ok %04x %04x %u %u %u", c.UsagePage,
                                  c.Usage, c.InputReportByteLength, c.OutputReportByteLength,
                                  c.FeatureReportByteLength);
                else
                    std::snprintf(text, sizeof text, "err failed");
                sent = reply(text);
            } else if ((cmd == "set-feature" || cmd == "get-feature") && words.size() == 2) {
                // For get-feature, the given bytes set the buffer's length and leading bytes. The
                // answer overwrites them in place and is sent back as hex of the same length.
                auto bytes = SimFromHex(words[1]);
                if (!bytes || bytes->empty()) {
                    sent = reply("err bad hex");
                } else if (cmd == "set-feature") {
                    sent = reply(mouse_.SetFeature(handle->handle, bytes->data(), bytes->size())
                                     ? "ok"
                                     : "err failed");
                } else if (mouse_.GetFeature(handle->handle, bytes->data(), bytes->size())) {
                    sent = reply("ok " + SimToHex(bytes->data(), bytes->size()));
                } else {
                    sent = reply("err failed");
                }
            } else if (cmd == "read" && words.size() == 1) {
                sent = ServeRead(conn, handle->handle);
            } else {
                sent = reply("err bad arguments for " + cmd);
            }
        } else if (cmd == "watch" && words.size() == 1) {
            // watch takes the connection over: it only streams events afterwards, and the
            // connection ends when ServeWatch returns.
            ServeWatch(conn);
            return;
        } else {
            // Any other command goes to the control parser. The first reply is the result, then
            // each extra line; sending stops at the first failure.
            SimControlCommand command;
            std::string error;
            if (!ParseSimControl(words, command, error)) {
                sent = reply("err " + error);
            } else {
                std::vector<std::string> lines;
                sent = reply(ApplySimControl(mouse_, command, lines));
                for (const auto& l : lines)
                    if (sent)
                        sent = reply(l);
                // The quit is requested only after its replies were sent or tried.
                if (command.kind == SimControlCommand::Kind::Quit)
                    RequestQuit();
            }
        }
        if (!sent)
            return;
    }
}

// Reads in kCheckMs slices so that a stop or a departed client is noticed within about 50 ms. It
// returns false when Serve should end without a reply.
bool SimServer::ServeRead(Connection& conn, SimMouse::Handle handle)
{
    SimReport report{};
    for (;;) {
        switch (mouse_.Read(handle, report.data(), report.size(), kCheckMs)) {
        case SimMouse::ReadResult::Report:
            return conn.socket.SendLine("ok " + SimToHex(report.data(), report.size()),
                                        kSendTimeoutMs);
        case SimMouse::ReadResult::Failed:
            return conn.socket.SendLine("err failed", kSendTimeoutMs);
        case SimMouse::ReadResult::Timeout:
            if (stopping_ || ClientGone(conn.socket.Fd()))
                return false;
            break;
        }
    }
}

// Only events after the serial current at the start are sent, each as "arrival <path>" or "removal
// <path>" after an initial "ok". seen advances with every event sent, so the next WaitEvents
// returns only newer events.
void SimServer::ServeWatch(Connection& conn)
{
    uint64_t seen = mouse_.LastEventSerial();
    if (!conn.socket.SendLine("ok", kSendTimeoutMs))
        return;
    while (!stopping_) {
        for (const auto& e : mouse_.WaitEvents(seen, kCheckMs)) {
            seen = e.serial;
            if (!conn.socket.SendLine((e.arrival ? "arrival " : "removal ") + e.path,
                                      kSendTimeoutMs))
                return;
        }
        // Checked after every wait, so a closed client is dropped within kCheckMs even while no
        // events come.
        if (ClientGone(conn.socket.Fd()))
            return;
    }
}

} // namespace vexmo
