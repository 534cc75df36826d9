// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/hid_sim_backend.h"
#include "platform/base/sim_wire.h"
#include "sim_control.h"
#include "sim_mouse.h"
#include "sim_server.h"

#include <gtest/gtest.h>

#include "sim_test_util.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <vector>
#include <atomic>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vexmo;
using namespace std::chrono_literals;

namespace {

using simtest::IdentityQuery;

// Each test gets its own temporary folder holding the socket path; the mouse and server are made
// only when the test calls StartServer.
class SimSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/vexmo-sim-XXXXXX";
        // mkdtemp replaces the X's in place, so dir holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/sim.sock";
    }
    void TearDown() override
    {
        // The server is torn down before the mouse it refers to, and the folder with the socket
        // file goes last.
        server_.reset();
        mouse_.reset();
        std::filesystem::remove_all(dir_);
    }
    void StartServer(SimOptions options = {})
    {
        mouse_ = std::make_unique<SimMouse>(options);
        // The server holds the mouse by reference, so both are kept in the fixture and live until
        // TearDown.
        server_ = std::make_unique<SimServer>(*mouse_, path_);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }

    std::string dir_, path_;
    std::unique_ptr<SimMouse> mouse_;
    std::unique_ptr<SimServer> server_;
};

// A stand-in for a simulator that answers each request by its first word with a fixed reply,
// on every connection that comes: enough to hand the backend answers shorter than it asked for.
class ScriptedServer {
public:
    ScriptedServer(const std::string& path, std::map<std::string, std::string> replies)
        : replies_(std::move(replies))
    {
        // Binding and listening happen before the accept thread starts, so a client that connects
        // right after construction finds the socket ready.
        listen_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 8) != 0)
            ADD_FAILURE() << "the scripted server cannot listen";
        accepter_ = std::thread([this] {
            for (;;) {
                // accept starts failing once the destructor shuts the listening socket down, which
                // ends the loop.
                const int fd = accept(listen_, nullptr, nullptr);
                if (fd < 0)
                    return;
                // Each connection gets its own thread; connections_ is touched only by the accept
                // thread until the destructor has joined that thread.
                connections_.emplace_back([this, fd] { Serve(fd); });
            }
        });
    }
    ~ScriptedServer()
    {
        // Wakes the blocked accept.
        shutdown(listen_, SHUT_RDWR);
        // The accept thread is joined before connections_ is walked, so the vector cannot grow
        // while it is iterated.
        accepter_.join();
        close(listen_);
        for (std::thread& t : connections_)
            t.join();
    }

private:
    void Serve(int fd)
    {
        SimLineSocket conn(fd);
        std::string line;
        // A limit of -1 waits without end, so this thread ends only when the client closes or a
        // send fails.
        while (conn.ReadLine(line, -1)) {
            // The key is the request's first word; a request with no space uses the whole line as
            // its key.
            const auto reply = replies_.find(line.substr(0, line.find(' ')));
            if (!conn.SendLine(reply == replies_.end() ? "err unknown" : reply->second, 1000))
                return;
        }
    }

    const std::map<std::string, std::string> replies_;
    int listen_ = -1;
    std::thread accepter_;
    std::vector<std::thread> connections_;
};

// A stand-in simulator that hands each connection to a function of the test, with a flag that
// tells it to stop; the connection ends when the function returns.
class FakeSim {
public:
    FakeSim(const std::string& path, std::function<void(SimLineSocket&, const std::atomic<bool>&)> serve)
        : serve_(std::move(serve))
    {
        listen_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 8) != 0)
            ADD_FAILURE() << "the fake simulator cannot listen";
        accepter_ = std::thread([this] {
            for (;;) {
                const int fd = accept(listen_, nullptr, nullptr);
                if (fd < 0)
                    return;
                connections_.emplace_back([this, fd] {
                    SimLineSocket conn(fd);
                    // The serve function receives stop_, and a connection ends only when that
                    // function returns.
                    serve_(conn, stop_);
                });
            }
        });
    }
    ~FakeSim() { Stop(); }
    // Ends every connection's function (they look at the flag) and the accepting.
    void Stop()
    {
        // exchange lets Stop run only once, so an explicit Stop followed by the destructor does
        // not join threads twice.
        if (stop_.exchange(true))
            return;
        // Only the listening socket is shut down; connection threads end on their own once their
        // function sees the flag or its socket calls fail, and the joins below wait for that.
        shutdown(listen_, SHUT_RDWR);
        accepter_.join();
        close(listen_);
        for (std::thread& t : connections_)
            t.join();
    }

private:
    std::function<void(SimLineSocket&, const std::atomic<bool>&)> serve_;
    std::atomic<bool> stop_{false};
    int listen_ = -1;
    std::thread accepter_;
    std::vector<std::thread> connections_;
};

// The uid and gid of the other user of the two-user tests.
constexpr uid_t kOtherUser = 65534;

// Runs fn in a child process that has become kOtherUser; returns the child's pid.
pid_t ForkAsOtherUser(const std::function<int()>& fn)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Groups are dropped first, then gid, then uid, since the child could no longer change its
        // groups once it has given up root; exit code 90 marks a failed switch.
        if (setgroups(0, nullptr) != 0 || setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            _exit(90);
        // _exit skips the test process's atexit handlers and stdio flushing, which the child
        // inherited.
        _exit(fn());
    }
    return pid;
}

int ExitCodeOf(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // Gives -1 when waitpid fails or the child was ended by a signal, so a failure never matches a
    // real exit code of 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(SimSocketTest, EnumeratesOpensAndQueriesIdentity)
{
    SimOptions o;
    o.receiver = true;
    o.sensorCode = 0x35;
    o.battery = 77;
    StartServer(o);
    SimSocketBackend backend(path_);

    std::vector<std::string> expected;
    for (const auto& i : mouse_->Interfaces())
        expected.push_back(i.path);
    // Enumerating over the socket gives exactly the mouse's own list, in the same order.
    EXPECT_EQ(backend.EnumerateInterfaces(), expected);
    EXPECT_EQ(backend.Open("sim:keyboard"), nullptr);
    EXPECT_EQ(backend.Open("sim:missing"), nullptr);
    EXPECT_EQ(backend.Open("bad path"), nullptr);

    auto dev = backend.Open("sim:receiver/feature");
    ASSERT_NE(dev, nullptr);
    HidAttributes a;
    HidCaps c;
    ASSERT_TRUE(dev->GetAttributes(a));
    ASSERT_TRUE(dev->GetCaps(c));
    EXPECT_EQ(a.VendorID, 0x248A);
    EXPECT_EQ(a.ProductID, 0x5B2F);
    EXPECT_EQ(c.UsagePage, 0xFF02);
    EXPECT_EQ(c.FeatureReportByteLength, 33);
    EXPECT_EQ(c.InputReportByteLength, 0);

    // With AnswerLate(1), the first query's reply equals the identity reply with byte 6 zeroed,
    // and the second gets the full reply.
    mouse_->AnswerLate(1);
    for (uint8_t seq : {0, 1}) {
        SimReport q = IdentityQuery(seq);
        ASSERT_TRUE(dev->SetFeature(q.data(), q.size()));
        SimReport reply;
        reply.fill(0xFF);
        reply[0] = 0x0C;
        ASSERT_TRUE(dev->GetFeature(reply.data(), reply.size()));
        EXPECT_EQ(reply, seq == 0 ? [&] { auto r = mouse_->IdentityReply(); r[6] = 0; return r; }()
                                  : mouse_->IdentityReply());
        EXPECT_EQ(reply[15], 0x35);
        EXPECT_EQ(reply[18], 77);
    }
    auto log = mouse_->Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].report, IdentityQuery(1));
    // Both queries went through the receiver's feature handle, so their log entries are tagged
    // Receiver.
    EXPECT_EQ(log[1].link, SimLink::Receiver);

    // What the mouse refuses comes back as a failure, not as a broken connection.
    SimReport q = IdentityQuery(2);
    // The mouse refuses a 20-byte write, yet the full query right after it still succeeds on the
    // same handle.
    EXPECT_FALSE(dev->SetFeature(q.data(), 20));
    EXPECT_TRUE(dev->SetFeature(q.data(), q.size()));
}

TEST_F(SimSocketTest, ReadGetsReportsAndUnplugEndsItWithEvents)
{
    StartServer();
    SimSocketBackend backend(path_);
    SimWatch watch;
    std::string error;
    ASSERT_TRUE(watch.Connect(path_, 3000, &error)) << error;

    auto input = backend.Open("sim:cable/input");
    ASSERT_NE(input, nullptr);
    auto read = [&] {
        return std::async(std::launch::async, [&] {
            SimReport r{};
            bool ok = input->Read(r.data(), r.size());
            return std::make_pair(ok, r);
        });
    };
    auto pending = read();
    // After 100 ms the read is still blocked, waiting for a report.
    EXPECT_EQ(pending.wait_for(100ms), std::future_status::timeout);
    // Feature calls on the same device go on while its Read blocks.
    HidCaps c;
    EXPECT_TRUE(input->GetCaps(c));
    EXPECT_EQ(c.InputReportByteLength, 33);

    // PressDpiButton(4, 2) arrives with the interval 2 at byte 3 and the level 4 at byte 4.
    ASSERT_TRUE(mouse_->PressDpiButton(4, 2));
    ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
    auto [ok, report] = pending.get();
    ASSERT_TRUE(ok);
    EXPECT_EQ(report[0], 5);
    EXPECT_EQ(report[1], 6);
    EXPECT_EQ(report[3], 2);
    EXPECT_EQ(report[4], 4);

    pending = read();
    EXPECT_EQ(pending.wait_for(100ms), std::future_status::timeout);
    // Unplugging ends the pending read with false, and GetCaps fails on that handle afterwards.
    mouse_->Unplug(SimLink::Cable);
    ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(pending.get().first);
    EXPECT_FALSE(input->GetCaps(c));

    std::vector<std::string> removed;
    SimDeviceEvent e;
    // Next is called until four removals have arrived, each call with a 5 s limit; they come in
    // the order mouse, keyboard, feature, input.
    while (removed.size() < 4 && watch.Next(e, 5000)) {
        EXPECT_FALSE(e.arrival);
        removed.push_back(e.path);
    }
    EXPECT_EQ(removed, (std::vector<std::string>{"sim:cable/mouse", "sim:cable/keyboard",
                                                 "sim:cable/feature", "sim:cable/input"}));

    // The poll-and-drain way sees the arrivals.
    mouse_->Plug(SimLink::Cable);
    std::vector<SimDeviceEvent> arrivals;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Each round polls the watch's fd for up to 100 ms, then Drain returns whatever events are
    // buffered; ended must stay false while the server is up, and the loop gives up after 5 s.
    while (arrivals.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{watch.Fd(), POLLIN, 0};
        poll(&p, 1, 100);
        bool ended = false;
        for (auto& ev : watch.Drain(&ended))
            arrivals.push_back(ev);
        ASSERT_FALSE(ended);
    }
    ASSERT_EQ(arrivals.size(), 4u);
    EXPECT_TRUE(arrivals[0].arrival);
    EXPECT_EQ(arrivals[2].path, "sim:cable/feature");
}

TEST_F(SimSocketTest, CancelReadWakesBlockedRead)
{
    StartServer();
    SimSocketBackend backend(path_);
    auto input = backend.Open("sim:cable/input");
    ASSERT_NE(input, nullptr);
    auto pending = std::async(std::launch::async, [&] {
        uint8_t buf[33];
        return input->Read(buf, sizeof buf);
    });
    EXPECT_EQ(pending.wait_for(100ms), std::future_status::timeout);
    input->CancelRead();
    ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(pending.get());
    mouse_->PressDpiButton(1, 1);
    uint8_t buf[33];
    // After a cancel, a press does not revive the handle: the next Read still fails.
    EXPECT_FALSE(input->Read(buf, sizeof buf));

    // Cancelled before the first Read ever connected.
    auto other = backend.Open("sim:cable/input");
    other->CancelRead();
    EXPECT_FALSE(other->Read(buf, sizeof buf));
}

TEST_F(SimSocketTest, ServerGoneMeansFailuresNotHangs)
{
    StartServer();
    // A 1000 ms limit keeps each failing call below bounded even if the socket were to go quiet.
    SimSocketBackend backend(path_, 1000);
    SimWatch watch;
    ASSERT_TRUE(watch.Connect(path_));
    auto feature = backend.Open("sim:cable/feature");
    auto input = backend.Open("sim:cable/input");
    ASSERT_NE(feature, nullptr);
    ASSERT_NE(input, nullptr);
    auto pending = std::async(std::launch::async, [&] {
        uint8_t buf[33];
        return input->Read(buf, sizeof buf);
    });
    EXPECT_EQ(pending.wait_for(100ms), std::future_status::timeout);

    // Stopping the server ends the pending read, fails every later call on both handles, empties
    // enumeration, fails the watch's Next and removes the socket file.
    server_->Stop();
    ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(pending.get());
    SimReport q = IdentityQuery(0);
    EXPECT_FALSE(feature->SetFeature(q.data(), q.size()));
    EXPECT_FALSE(feature->GetFeature(q.data(), q.size()));
    HidAttributes a;
    EXPECT_FALSE(feature->GetAttributes(a));
    EXPECT_TRUE(backend.EnumerateInterfaces().empty());
    EXPECT_EQ(backend.Open("sim:cable/feature"), nullptr);
    SimDeviceEvent e;
    EXPECT_FALSE(watch.Next(e, 5000));
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SimSocketTest, SilentServerTimesOut)
{
    // Accepts, takes the request, never answers.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path_.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 8), 0);

    SimSocketBackend backend(path_, 200);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(backend.EnumerateInterfaces().empty());
    EXPECT_EQ(backend.Open("sim:cable/feature"), nullptr);
    // Both calls together must finish well inside 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    close(fd);
}

TEST_F(SimSocketTest, ControlCommandsOverTheSocket)
{
    StartServer();
    SimLineSocket conn;
    ASSERT_TRUE(conn.Connect(path_, 3000));
    std::string reply;
    // Each control line gets exactly one reply line; status reflects every earlier setting, e.g.
    // after unplug cable and plug receiver it reads cable=0 receiver=1, and rate-button 4 2 moves
    // the interval from 1 to 4.
    struct Case { const char* request; const char* reply; } cases[] = {
        {"battery 40", "ok"},
        {"sensor 0x99", "ok"},
        {"charging 1", "ok"},
        {"show 0", "ok"},
        {"plug receiver", "ok"},
        {"unplug cable", "ok"},
        {"late 2", "ok"},
        {"status", "ok cable=0 receiver=1 sensor=0x99 battery=40 charging=1 show=0 "
                   "input-feature=0 interval=1 late=2"},
        {"battery", "err usage: battery PERCENT        (0..255)"},
        {"show 2", "err usage: show 0|1"},
        {"frobnicate", "err unknown command"},
        {"read", "err no device is open on this connection"},
        {"rate-button 4 2", "ok"},
        {"status", "ok cable=0 receiver=1 sensor=0x99 battery=40 charging=1 show=0 "
                   "input-feature=0 interval=4 late=2"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(conn.Request(c.request, reply, 3000)) << c.request;
        EXPECT_EQ(reply, c.reply) << c.request;
    }

    // The rate button's report waited for the first reader; a dpi button without an
    // interval reports the mouse's current one.
    SimSocketBackend backend(path_);
    auto input = backend.Open("sim:receiver/input");
    ASSERT_NE(input, nullptr);
    // dpi-button 3 with no interval uses the interval 4 set by the rate button; the queued rate
    // report at level 2 is read first, then this one at level 3.
    ASSERT_TRUE(conn.Request("dpi-button 3", reply, 3000));
    EXPECT_EQ(reply, "ok");
    uint8_t buf[33];
    for (uint8_t level : {2, 3}) {
        ASSERT_TRUE(input->Read(buf, sizeof buf));
        EXPECT_EQ(buf[3], 4);
        EXPECT_EQ(buf[4], level);
    }

    auto feature = backend.Open("sim:receiver/feature");
    SimReport q = IdentityQuery(9);
    ASSERT_TRUE(feature->SetFeature(q.data(), q.size()));
    // log answers with the number of entries, then sends one line per entry of three words: the
    // second is the report in hex and the third the link.
    ASSERT_TRUE(conn.Request("log", reply, 3000));
    EXPECT_EQ(reply, "ok 1");
    std::string line;
    ASSERT_TRUE(conn.ReadLine(line, 3000));
    auto words = SimSplitWords(line);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1], SimToHex(q.data(), q.size()));
    EXPECT_EQ(words[2], "receiver");
    ASSERT_TRUE(conn.Request("clear-log", reply, 3000));
    ASSERT_TRUE(conn.Request("log", reply, 3000));
    EXPECT_EQ(reply, "ok 0");

    ASSERT_TRUE(conn.Request("quit", reply, 3000));
    EXPECT_EQ(reply, "ok");
    // quit is answered first; WaitForQuit must then return within 5 s.
    auto waited = std::async(std::launch::async, [&] { server_->WaitForQuit(); });
    EXPECT_EQ(waited.wait_for(5s), std::future_status::ready);
}

TEST_F(SimSocketTest, ListsIdsAndRefusesOpensOfADeniedLink)
{
    SimOptions o;
    o.receiver = true;
    StartServer(o);
    SimSocketBackend backend(path_);

    // ListInterfaces gives the paths in the mouse's order, each with its vendor and product ids.
    const std::vector<HidListedInterface> listed = backend.ListInterfaces();
    const std::vector<SimInterface> interfaces = mouse_->Interfaces();
    ASSERT_EQ(listed.size(), interfaces.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].Path, interfaces[i].path);
        ASSERT_TRUE(listed[i].Ids) << listed[i].Path;
        EXPECT_EQ(listed[i].Ids->VendorID, interfaces[i].attributes.VendorID);
        EXPECT_EQ(listed[i].Ids->ProductID, interfaces[i].attributes.ProductID);
    }

    auto open = backend.Open("sim:cable/feature");
    ASSERT_NE(open, nullptr);
    SimLineSocket conn;
    ASSERT_TRUE(conn.Connect(path_, 3000));
    std::string reply;
    // deny is sent on a separate control connection and blocks new opens on the cable link only.
    ASSERT_TRUE(conn.Request("deny cable 1", reply, 3000));
    EXPECT_EQ(reply, "ok");

    struct Case {
        const char* path;
        bool opens;
        HidOpenError error;
    } cases[] = {
        {"sim:cable/feature", false, HidOpenError::AccessDenied},
        {"sim:cable/input", false, HidOpenError::AccessDenied},
        {"sim:receiver/feature", true, HidOpenError::None},
        {"sim:keyboard", false, HidOpenError::Failed},
        {"sim:missing", false, HidOpenError::Failed},
    };
    for (const auto& c : cases) {
        // error starts as None: a successful open must leave it that way, and a failed one must
        // set AccessDenied for the denied link or Failed for an unknown path.
        HidOpenError error = HidOpenError::None;
        EXPECT_EQ(backend.Open(c.path, &error) != nullptr, c.opens) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    // A handle opened before keeps working; lifting the denial lets opens through again.
    SimReport q = IdentityQuery(1);
    EXPECT_TRUE(open->SetFeature(q.data(), q.size()));
    ASSERT_TRUE(conn.Request("deny cable 0", reply, 3000));
    EXPECT_NE(backend.Open("sim:cable/feature"), nullptr);
}

TEST(SimControl, ParsesArguments)
{
    // Parsed numbers go to first and second, with -1 for an argument not given, e.g. "dpi-button 2
    // 8" gives 2 and 8, "deny cable 1" gives 1 and -1; a rejected line must leave an error
    // message.
    struct Case { const char* line; bool ok; int first, second; } cases[] = {
        {"sensor 0x12", true, 0x12, -1},  {"sensor 256", false, 0, 0},
        {"battery -1", false, 0, 0},      {"battery 100", true, 100, -1},
        {"dpi-button 2", true, 2, -1},    {"dpi-button 2 8", true, 2, 8},
        {"dpi-button", true, -1, -1},     {"rate-button 8", false, 0, 0},
        {"rate-button", true, -1, -1},    {"dpi-button 2 8 1", false, 0, 0},
        {"inputs", true, -1, -1},         {"inputs all", false, 0, 0},
        {"rate-button 8 3", true, 8, 3},  {"late 3", true, 3, -1},
        {"late x", false, 0, 0},          {"plug mouse", false, 0, 0},
        {"plug receiver", true, -1, -1},  {"log extra", false, 0, 0},
        {"input cable 0506", false, 0, 0}, {"", false, 0, 0},
        {"state", true, -1, -1},          {"state --json", true, -1, -1},
        {"state json", false, 0, 0},      {"clear-state all", false, 0, 0},
        {"deny cable 1", true, 1, -1},    {"deny receiver 0", true, 0, -1},
        {"deny cable", false, 0, 0},      {"deny cable 2", false, 0, 0},
    };
    for (const auto& c : cases) {
        SimControlCommand cmd;
        std::string error;
        EXPECT_EQ(ParseSimControl(SimSplitWords(c.line), cmd, error), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(cmd.first, c.first) << c.line;
            EXPECT_EQ(cmd.second, c.second) << c.line;
        } else {
            EXPECT_FALSE(error.empty()) << c.line;
        }
    }
}

TEST_F(SimSocketTest, RefusesSecondServerAndReplacesStaleSocket)
{
    StartServer();
    SimMouse other;
    SimServer second(other, path_);
    std::string error;
    // A second server on a live socket fails with a reason that includes "already", and the first
    // keeps serving.
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("already"), std::string::npos) << error;
    EXPECT_FALSE(SimSocketBackend(path_).EnumerateInterfaces().empty()) << "first still serves";

    // A socket file nobody listens on is taken over.
    server_.reset();
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path_.c_str());
    // Binding and then closing without ever listening leaves a socket file that refuses
    // connections, which the third server takes over.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    SimServer third(other, path_);
    EXPECT_TRUE(third.Start(&error)) << error;
    EXPECT_FALSE(SimSocketBackend(path_).EnumerateInterfaces().empty());
}

TEST_F(SimSocketTest, ShortAnswersLeaveNothingOfTheBufferBehind)
{
    // Two bytes where 33 were asked for: the rest of the caller's buffer reads as zeros, as a
    // short answer from hidraw does, not as the request or an older report.
    ScriptedServer server(path_, {{"open", "ok 7"}, {"attach", "ok"}, {"get-feature", "ok 0c01"}, {"read", "ok 0506"}});
    SimSocketBackend backend(path_);
    struct Case {
        const char* what;
        std::function<bool(HidDevice&, SimReport&)> call;
        uint8_t first, second;
    };
    const Case cases[] = {
        {"get-feature", [](HidDevice& d, SimReport& r) { return d.GetFeature(r.data(), r.size()); }, 0x0C, 0x01},
        {"read", [](HidDevice& d, SimReport& r) { return d.Read(r.data(), r.size()); }, 0x05, 0x06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto device = backend.Open("sim:cable/feature");
        ASSERT_NE(device, nullptr);
        SimReport buffer = IdentityQuery(9);
        // The buffer starts as an identity query with bytes 6 onward set to 0xAA, so leftovers of
        // either the request or the filler would show.
        std::fill(buffer.begin() + 6, buffer.end(), uint8_t{0xAA});
        ASSERT_TRUE(c.call(*device, buffer));
        SimReport expected{};
        expected[0] = c.first;
        expected[1] = c.second;
        // Only bytes 0 and 1 come from the answer; the other 31 must be zero.
        EXPECT_EQ(buffer, expected);
    }
}

TEST_F(SimSocketTest, SocketFileIsPrivateWhateverTheUmask)
{
    const mode_t before = umask(0);
    StartServer();
    // The process's mask is back as Start found it.
    EXPECT_EQ(umask(before), 0u);
    struct stat st{};
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    ASSERT_TRUE(S_ISSOCK(st.st_mode));
    // Even with a zero umask, the socket must have no group or other permission bits.
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << (st.st_mode & 07777);
}

class SimSocketTwoUsers : public SimSocketTest {
protected:
    void SetUp() override
    {
        // Switching to kOtherUser needs root, so without it the test is skipped rather than
        // failed.
        if (geteuid() != 0)
            GTEST_SKIP() << "a second user needs root to become it";
        SimSocketTest::SetUp();
        // The other user may pass through the test's folder, and owns a folder in it.
        ASSERT_EQ(chmod(dir_.c_str(), 0711), 0);
        otherDir_ = dir_ + "/other";
        ASSERT_EQ(mkdir(otherDir_.c_str(), 0700), 0);
        ASSERT_EQ(chown(otherDir_.c_str(), kOtherUser, kOtherUser), 0);
    }
    std::string otherDir_;
};

TEST_F(SimSocketTwoUsers, ClientRefusesASimulatorOfAnotherUser)
{
    // The other user serves a simulator where ours is expected.
    const std::string path = otherDir_ + "/sim.sock";
    // The ready pipe tells the parent that the child's server is up; the hold pipe keeps the child
    // serving until the parent closes its write end, which makes the child's read return.
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t child = ForkAsOtherUser([&] {
        // Each side closes the pipe ends it does not use, so closing the remaining end reaches the
        // other process.
        close(ready[0]);
        close(hold[1]);
        SimMouse mouse;
        SimServer server(mouse, path);
        if (!server.Start())
            return 3;
        (void)!write(ready[1], "r", 1);
        char c;
        // Until the test closes its end.
        (void)!read(hold[0], &c, 1);
        server.Stop();
        return 0;
    });
    ASSERT_GT(child, 0);
    close(ready[1]);
    close(hold[0]);
    char said = 0;
    // read returns 0 if the child exits without writing, for example when Start fails and fn
    // returns 3, which leaves served false.
    const bool served = read(ready[0], &said, 1) == 1;
    close(ready[0]);

    // Every client path refuses the socket owned by the other user, and the refusal written to
    // stderr names both the path and that user's uid.
    if (served) {
        testing::internal::CaptureStderr();
        SimSocketBackend backend(path);
        EXPECT_TRUE(backend.EnumerateInterfaces().empty());
        EXPECT_TRUE(backend.ListInterfaces().empty());
        EXPECT_EQ(backend.Open("sim:cable/feature"), nullptr);
        SimWatch watch;
        EXPECT_FALSE(watch.Connect(path, 1000));
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("refusing the simulated mouse at " + path), std::string::npos) << told;
        EXPECT_NE(told.find("uid " + std::to_string(kOtherUser)), std::string::npos) << told;

        SimLineSocket conn;
        std::string error;
        bool refused = false;
        // refused tells an ownership refusal apart from other connect failures.
        EXPECT_FALSE(conn.Connect(path, 1000, &error, &refused));
        EXPECT_TRUE(refused) << error;
        // Our own simulator does not replace it either.
        SimMouse mine;
        SimServer second(mine, path);
        EXPECT_FALSE(second.Start(&error));
        EXPECT_NE(error.find("another user"), std::string::npos) << error;
    }
    // The child is released and reaped before the served assertion, so no child is left running if
    // the server never started.
    close(hold[1]);
    EXPECT_EQ(ExitCodeOf(child), 0);
    ASSERT_TRUE(served) << "the other user's simulator did not start";
}

TEST_F(SimSocketTwoUsers, SimulatorRefusesAClientOfAnotherUser)
{
    StartServer();
    // Even when the socket file lets everybody in.
    ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
    // The other user connects without any check of its own, as a hostile client would.
    const std::string path = path_;
    // Exit codes of the child: 2 if it cannot connect, 1 if enum gets a reply starting with ok,
    // and 0 otherwise, which covers a closed connection or an error reply.
    const pid_t child = ForkAsOtherUser([&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            return 2;
        SimLineSocket conn(fd);
        std::string reply;
        if (conn.SendLine("enum", 3000) && conn.ReadLine(reply, 3000) && reply.rfind("ok", 0) == 0)
            return 1;   // served
        return 0;
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(ExitCodeOf(child), 0) << "1: the other user was served, 2: it could not even connect";
    // Our own user is still served.
    EXPECT_FALSE(SimSocketBackend(path_).EnumerateInterfaces().empty());
}

TEST_F(SimSocketTest, LinesLongerThanTheLimitEndTheConnection)
{
    // Replies of the given length (the whole line, "ok " included) to every request.
    struct Case {
        const char* what;
        size_t length;
        bool taken;
    } cases[] = {
        {"a line of the limit", kSimMaxLine, true},
        {"one byte more", kSimMaxLine + 1, false},
        {"a megabyte", 1 << 20, false},
    };
    // "<first> <hex>" of exactly `length` bytes; two spaces keep the hex of even length.
    auto line = [](const std::string& first, size_t length) {
        // Example: first "ok" with length 10 leaves 8, an even count, so two spaces and six a's;
        // with length 11, one space and eight a's, so the hex stays even either way.
        const std::string gap = (length - first.size()) % 2 == 0 ? "  " : " ";
        return first + gap + std::string(length - first.size() - gap.size(), 'a');
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case binds a new FakeSim at the same path, so the previous case's socket file has
        // to go first.
        std::filesystem::remove(path_);
        const std::string reply = line("ok", c.length);
        const std::string arrival = line("arrival", c.length);
        FakeSim sim(path_, [&](SimLineSocket& conn, const std::atomic<bool>&) {
            std::string request;
            while (conn.ReadLine(request, 3000)) {
                const std::string cmd = request.substr(0, request.find(' '));
                // watch's answer carries an arrival line of the case's length in the same send.
                const std::string answer = cmd == "open"         ? "ok 1"
                                           : cmd == "attach"     ? "ok"
                                           : cmd == "attributes" ? "ok 248a 5b2e 0100"
                                           : cmd == "watch"      ? "ok\n" + arrival
                                                                 : reply;
                if (!conn.SendLine(answer, 3000))
                    return;
            }
        });
        SimSocketBackend backend(path_, 3000);
        const auto listed = backend.EnumerateInterfaces();
        // Enumeration yields the one path only when the reply line fits within kSimMaxLine.
        EXPECT_EQ(listed.size(), c.taken ? 1u : 0u);

        auto device = backend.Open("sim:cable/feature");
        // open's reply is short, so the device opens in every case; only the calls after it get
        // the long replies.
        ASSERT_NE(device, nullptr);
        SimReport buffer = IdentityQuery(1);
        EXPECT_EQ(device->GetFeature(buffer.data(), buffer.size()), c.taken);
        // A line too long ended the connection: the next call fails at once instead of
        // reading the rest of it as its answer.
        HidAttributes a;
        EXPECT_EQ(device->GetAttributes(a), c.taken);
        EXPECT_EQ(device->Read(buffer.data(), buffer.size()), c.taken);

        SimWatch watch;
        ASSERT_TRUE(watch.Connect(path_, 3000));
        SimDeviceEvent event;
        // Next gets the arrival only when its line fits the limit.
        EXPECT_EQ(watch.Next(event, 3000), c.taken);
        SimWatch drained;
        ASSERT_TRUE(drained.Connect(path_, 3000));
        std::vector<SimDeviceEvent> events;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (events.empty() && !ended && std::chrono::steady_clock::now() < deadline) {
            pollfd p{drained.Fd(), POLLIN, 0};
            poll(&p, 1, 100);
            for (auto& e : drained.Drain(&ended))
                events.push_back(e);
        }
        EXPECT_EQ(events.size(), c.taken ? 1u : 0u);
        // For an overlong arrival, Drain reports the connection as ended and yields no event.
        EXPECT_EQ(ended, !c.taken);
    }
}

// Whether the peer on `fd` hangs up within `limit`.
bool HangsUpWithin(int fd, std::chrono::milliseconds limit)
{
    pollfd p{fd, POLLRDHUP, 0};
    // Returns false on a timeout and on a poll failure alike, so a caller then simply waits out
    // the full step.
    return poll(&p, 1, static_cast<int>(limit.count())) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

TEST_F(SimSocketTest, RepliesLaterThanTheLimitFailInTime)
{
    constexpr int kLimitMs = 150;
    // The simulator answers each request, but only after four times the limit, or a byte at a
    // time over the same span.
    struct Case {
        const char* what;
        bool trickle;
    } cases[] = {{"late", false}, {"trickled", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path_);
        // The first open must be answered at once so that a device exists to test; after that,
        // open is delayed like every other request.
        std::atomic<bool> openAtOnce = true;
        // Each answer is one the client would take, had it come in time.
        const std::map<std::string, std::string> answers = {
            {"enum", "ok sim:a"}, {"list", "ok sim:a 248a 5b2e"}, {"open", "ok 1"},
            {"get-feature", "ok 0c01"}, {"watch", "ok"}, {"attributes", "ok 248a 5b2e 0100"}};
        FakeSim sim(path_, [&](SimLineSocket& conn, const std::atomic<bool>& stop) {
            std::string line;
            while (conn.ReadLine(line, 3000)) {
                const std::string cmd = line.substr(0, line.find(' '));
                const auto known = answers.find(cmd);
                const std::string answer = known == answers.end() ? "err unknown" : known->second;
                if (cmd == "open" && openAtOnce) {
                    conn.SendLine(answer, 1000);
                    continue;
                }
                const std::string text = answer + "\n";
                // Example with the 150 ms limit: a late answer waits 600 ms and then goes out
                // whole, while a trickled "ok 1\n" of 5 bytes goes out one byte every 120 ms.
                const auto step = std::chrono::milliseconds(4 * kLimitMs) / (c.trickle ? text.size() : 1);
                // The lateness is the point, so it is a time; but the client's giving up (it
                // hangs up) ends the answer at once.
                for (size_t i = 0; i < text.size() && !stop && !HangsUpWithin(conn.Fd(), step);
                     i += c.trickle ? 1 : text.size())
                    send(conn.Fd(), text.data() + i, c.trickle ? 1 : text.size(), MSG_NOSIGNAL);
            }
        });
        SimSocketBackend backend(path_, kLimitMs);
        auto device = backend.Open("sim:cable/feature");
        ASSERT_NE(device, nullptr);
        openAtOnce = false;
        const std::pair<const char*, std::function<bool()>> calls[] = {
            {"enum", [&] { return !backend.EnumerateInterfaces().empty(); }},
            {"list", [&] { return !backend.ListInterfaces().empty(); }},
            {"open", [&] { return backend.Open("sim:cable/input") != nullptr; }},
            {"get-feature", [&] { SimReport r = IdentityQuery(1); return device->GetFeature(r.data(), r.size()); }},
            {"watch", [&] { SimWatch w; return w.Connect(path_, kLimitMs); }},
        };
        // Each call must fail in under 450 ms, three times the limit, which is well before the 600
        // ms delay runs out.
        for (const auto& [what, call] : calls) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(call()) << what;
            // Over before the answer could have come.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3 * kLimitMs)) << what;
        }
        // The late answer to get-feature is not taken for the answer of the next call.
        HidAttributes a;
        EXPECT_FALSE(device->GetAttributes(a));
        // Stopping sets the flag that cuts short any answer still being sent, before the next case
        // binds the path again.
        sim.Stop();
    }
}

TEST_F(SimSocketTest, LinesThatAreNoEventDoNotKeepAWatchPastItsLimit)
{
    FakeSim sim(path_, [](SimLineSocket& conn, const std::atomic<bool>& stop) {
        std::string line;
        if (!conn.ReadLine(line, 3000) || !conn.SendLine("ok", 1000))
            return;
        // As fast as the client reads them: the socket's buffer paces the noise.
        while (!stop && conn.SendLine("noise", 1000)) {
        }
    });
    SimWatch watch;
    ASSERT_TRUE(watch.Connect(path_, 3000));
    auto next = std::async(std::launch::async, [&] {
        SimDeviceEvent event;
        // Next with a 200 ms limit must give up and return false even though noise lines keep
        // arriving; the 3 s wait tells giving up in time apart from hanging.
        return watch.Next(event, 200);
    });
    const bool inTime = next.wait_for(3s) == std::future_status::ready;
    sim.Stop();   // ends a Next that would not end by itself
    EXPECT_TRUE(inTime);
    EXPECT_FALSE(next.get());
}

TEST_F(SimSocketTest, DrainTakesABoundedShareOfAnEndlessStream)
{
    // A simulator that sends events without end must not keep the UI thread in Drain.
    const std::string event = "arrival sim:cable/mouse\n";
    FakeSim sim(path_, [&](SimLineSocket& conn, const std::atomic<bool>& stop) {
        std::string line;
        if (!conn.ReadLine(line, 3000) || !conn.SendLine("ok", 1000))
            return;
        std::string block;
        // The block is whole event lines repeated to at least 256 KiB; since its size is a
        // multiple of the event's, wrapping at modulo its size keeps the stream made of whole
        // events.
        while (block.size() < 256 * 1024)
            block += event;
        // Whole events, as fast as the socket takes them, until the test is over.
        size_t at = 0;
        while (!stop) {
            pollfd p{conn.Fd(), POLLOUT, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            // MSG_DONTWAIT and the 50 ms poll keep the loop from blocking on a full socket, so it
            // checks stop regularly.
            const ssize_t n = send(conn.Fd(), block.data() + at, block.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            if (n > 0)
                at = (at + size_t(n)) % block.size();
        }
    });
    SimWatch watch;
    ASSERT_TRUE(watch.Connect(path_, 3000));
    pollfd p{watch.Fd(), POLLIN, 0};
    // Waits until data is waiting, so that the Drains run on a socket with events already
    // buffered.
    ASSERT_EQ(poll(&p, 1, 3000), 1);
    // The first Drain also takes what came along with the watch's own answer; the second one
    // starts from a clean slate.
    auto drained = std::async(std::launch::async, [&] {
        bool ended = false;
        watch.Drain(&ended);
        pollfd again{watch.Fd(), POLLIN, 0};
        poll(&again, 1, 3000);
        const size_t taken = watch.Drain(&ended).size();
        return std::make_pair(taken, ended);
    });
    const bool inTime = drained.wait_for(2s) == std::future_status::ready;
    sim.Stop();   // ends a Drain that would not end by itself
    EXPECT_TRUE(inTime);
    const auto [taken, ended] = drained.get();
    if (inTime) {
        EXPECT_FALSE(ended);
        EXPECT_GT(taken, 0u);
        // One Drain may take at most as many 24-byte events as fit into kSimMaxLine bytes, plus
        // one.
        EXPECT_LE(taken, kSimMaxLine / event.size() + 1);
    }
}
