// SPDX-License-Identifier: GPL-2.0-or-later
// The writer thread: order, the pause between reports on the injected clock, failures, a link
// that goes, the mouse's own changes, and the drain at exit.

#include "device/report_writer.h"

#include "device/mouse_change.h"
#include "device/setting_commands.h"

#include "command_test_util.h"
#include "instant_clock.h"
#include "sim_backend.h"
#include "sim_mouse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace vexmo;

namespace {

constexpr auto WaitLimit = std::chrono::seconds(5);

// Time moves only by sleeps and by Advance; every sleep is noted.
class TestClock : public Clock {
public:
    void SleepMs(unsigned ms) override
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(ms);
        now_ += ms;
    }
    uint64_t NowMs() override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void Advance(uint64_t ms)
    {
        std::lock_guard lock(mutex_);
        now_ += ms;
    }
    std::vector<unsigned> Sleeps()
    {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

private:
    std::mutex mutex_;
    std::vector<unsigned> sleeps_;
    uint64_t now_ = 5000;
};

struct Sent {
    std::string link;
    uint64_t atMs;
    uint8_t marker; // byte 4 of the report
    bool taken;
};

class TestPort;

// A command interface that notes what it is sent, and when; refuses on demand.
class TestDevice : public HidDevice {
public:
    TestDevice(TestPort& port, std::string name) : port_(port), name_(std::move(name)) {}
    bool GetAttributes(HidAttributes&) override { return true; }
    bool GetCaps(HidCaps&) override { return true; }
    bool SetFeature(const uint8_t* data, size_t len) override;
    bool GetFeature(uint8_t* data, size_t len) override;
    bool Read(uint8_t*, size_t) override { return false; }
    void CancelRead() override {}

private:
    TestPort& port_;
    std::string name_;
};

// The two links; which one is open can change between reports. `beforeSend` runs in the writer
// thread before each report is sent, with the marker of that report, so that a test can act at
// an exact point.
class TestPort : public ReportPort {
public:
    explicit TestPort(TestClock& clock) : clock(clock) {}

    bool WithPreferredHandle(const std::function<void(HidDevice&)>& work) override
    {
        std::lock_guard lock(mutex);
        TestDevice* device = cableOpen ? &cable : receiverOpen ? &receiver : nullptr;
        if (!device)
            return false;
        work(*device);
        return true;
    }
    std::vector<Sent> Log()
    {
        std::lock_guard lock(logMutex);
        return log;
    }
    std::vector<uint8_t> Markers()
    {
        std::vector<uint8_t> markers;
        for (const Sent& s : Log())
            markers.push_back(s.marker);
        return markers;
    }

    TestClock& clock;
    std::recursive_mutex mutex; // held while a report is sent, as the device link holds it
    bool cableOpen = true;
    bool receiverOpen = false;
    std::set<uint8_t> refused; // markers the mouse does not take
    std::function<void(uint8_t marker)> beforeSend;
    std::vector<Report> replies; // answers to get-feature, in turn
    std::vector<uint64_t> getTimes;
    TestDevice cable{*this, "cable"};
    TestDevice receiver{*this, "receiver"};
    std::mutex logMutex;
    std::vector<Sent> log;
};

bool TestDevice::SetFeature(const uint8_t* data, size_t len)
{
    EXPECT_EQ(len, ReportLength);
    if (port_.beforeSend)
        port_.beforeSend(data[4]);
    const bool taken = !port_.refused.count(data[4]);
    std::lock_guard lock(port_.logMutex);
    port_.log.push_back({name_, port_.clock.NowMs(), data[4], taken});
    return taken;
}

bool TestDevice::GetFeature(uint8_t* data, size_t len)
{
    port_.getTimes.push_back(port_.clock.NowMs());
    if (port_.replies.empty())
        return false;
    std::copy_n(port_.replies.front().begin(), std::min(len, ReportLength), data);
    port_.replies.erase(port_.replies.begin());
    return true;
}

// Stands in for the UI thread: work handed over waits until the test runs it.
class UiQueue {
public:
    UiPost Poster()
    {
        return [this](std::function<void()> work) {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
        };
    }
    void RunAll()
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(mutex_);
            work.swap(work_);
        }
        for (auto& w : work)
            w();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
};

// Holds the writer thread at one point until the test lets it go on.
class Gate {
public:
    // In the writer thread: says it arrived, then waits.
    void Hold()
    {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }
    bool WaitArrived()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, WaitLimit, [&] { return arrived_; });
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool released_ = false;
};

QueuedReport Numbered(uint8_t marker, SentBlockRef block = {SentBlockKind::Polling, 0})
{
    QueuedReport report;
    report.Bytes[0] = CommandReportId;
    report.Bytes[4] = marker;
    report.Block = block;
    return report;
}

std::vector<QueuedReport> Numbered(uint8_t first, uint8_t count)
{
    std::vector<QueuedReport> reports;
    for (uint8_t n = 0; n < count; ++n)
        reports.push_back(Numbered(static_cast<uint8_t>(first + n)));
    return reports;
}

// What the UI thread heard from the writer, in order.
struct Heard {
    std::vector<SentBlockRef> refused;
    std::vector<std::vector<SentBlockRef>> lost;
    std::vector<std::pair<uint8_t, bool>> sent;
    int idle = 0;
};

struct Rig {
    Rig()
    {
        writer.Hooks.ReportRefused = [this](SentBlockRef block) { heard.refused.push_back(block); };
        writer.Hooks.LinkLost = [this](const std::vector<SentBlockRef>& blocks) { heard.lost.push_back(blocks); };
        writer.Hooks.ReportSent = [this](const Report& r, bool taken) { heard.sent.push_back({r[4], taken}); };
        writer.Hooks.Idle = [this] { ++heard.idle; };
    }
    void WaitIdle()
    {
        ASSERT_TRUE(writer.WaitUntilIdle(WaitLimit));
        ui.RunAll();
    }
    std::vector<uint64_t> Gaps()
    {
        std::vector<uint64_t> gaps;
        const auto log = port.Log();
        for (size_t n = 1; n < log.size(); ++n)
            gaps.push_back(log[n].atMs - log[n - 1].atMs);
        return gaps;
    }

    TestClock clock;
    TestPort port{clock};
    UiQueue ui;
    Heard heard;
    ReportWriter writer{port, clock, ui.Poster()}; // last: its thread stops before the rest goes
};

TEST(ReportWriter, SendsInQueueOrderSixtyMillisecondsApartAndWaitsNowhereElse)
{
    Rig rig;
    Gate gate;
    rig.port.beforeSend = [&](uint8_t marker) {
        if (marker == 1)
            gate.Hold();
    };
    rig.writer.Queue(Numbered(1, 3));
    ASSERT_TRUE(gate.WaitArrived());
    rig.writer.Queue(Numbered(4, 2)); // a later apply queues behind the earlier one
    gate.Release();
    rig.WaitIdle();

    EXPECT_EQ(rig.port.Markers(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rig.Gaps(), (std::vector<uint64_t>{60, 60, 60, 60}));
    // The first report goes at once; no pause follows the last one.
    EXPECT_EQ(rig.port.Log().front().atMs, 5000u);
    EXPECT_EQ(rig.clock.Sleeps(), (std::vector<unsigned>(4, CommandPauseMs)));
    EXPECT_EQ(rig.heard.idle, 1);
    EXPECT_EQ(rig.heard.sent.size(), 5u);
    EXPECT_TRUE(rig.heard.refused.empty());

    // Nothing queued: nothing sent and no time spent.
    rig.writer.Queue(std::vector<QueuedReport>{});
    rig.WaitIdle();
    EXPECT_EQ(rig.port.Log().size(), 5u);
    EXPECT_EQ(rig.clock.Sleeps().size(), 4u);
}

TEST(ReportWriter, ThePauseCountsFromTheLastReportActuallySent)
{
    struct Case {
        uint64_t idleMs; // time passed after the last report before the next is queued
        std::vector<unsigned> sleeps;
    } cases[] = {
        {0, {60}},
        {25, {35}},
        {59, {1}},
        {60, {}},
        {1000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "idle " << c.idleMs << " ms");
        Rig rig;
        rig.writer.Queue(Numbered(1));
        rig.WaitIdle();
        rig.clock.Advance(c.idleMs);
        rig.writer.Queue(Numbered(2));
        rig.WaitIdle();
        EXPECT_EQ(rig.clock.Sleeps(), c.sleeps);
        ASSERT_EQ(rig.Gaps().size(), 1u);
        EXPECT_EQ(rig.Gaps()[0], std::max<uint64_t>(c.idleMs, CommandPauseMs));
    }
}

TEST(ReportWriter, TheLinkIsChosenAtEachReportAndThePauseHoldsAcrossLinks)
{
    Rig rig;
    rig.port.receiverOpen = true;
    // The cable goes while the second report is sent, and comes back during the fourth.
    rig.port.beforeSend = [&](uint8_t marker) {
        if (marker == 2)
            rig.port.cableOpen = false;
        if (marker == 4)
            rig.port.cableOpen = true;
    };
    rig.writer.Queue(Numbered(1, 5));
    rig.WaitIdle();

    std::vector<std::string> links;
    for (const Sent& s : rig.port.Log())
        links.push_back(s.link);
    EXPECT_EQ(links, (std::vector<std::string>{"cable", "cable", "receiver", "receiver", "cable"}));
    EXPECT_EQ(rig.Gaps(), (std::vector<uint64_t>{60, 60, 60, 60}));
    EXPECT_TRUE(rig.heard.lost.empty());
}

TEST(ReportWriter, ARefusedReportLeavesItsBlockInDoubtAndTheRestStillGoesPaced)
{
    Rig rig;
    rig.port.refused = {2};
    rig.writer.Queue({Numbered(1, {SentBlockKind::KeySlot, 0}), Numbered(2, {SentBlockKind::Dpi, 0}),
                      Numbered(3, {SentBlockKind::Colours, 0})});
    rig.WaitIdle();

    EXPECT_EQ(rig.port.Markers(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(rig.Gaps(), (std::vector<uint64_t>{60, 60}));
    EXPECT_EQ(rig.heard.refused, (std::vector<SentBlockRef>{{SentBlockKind::Dpi, 0}}));
    EXPECT_EQ(rig.heard.sent,
              (std::vector<std::pair<uint8_t, bool>>{{1, true}, {2, false}, {3, true}}));

    // What the UI thread does with it: the next apply sends the block again.
    SentCache cache;
    cache.DpiBlock.Assume({});
    for (const SentBlockRef& block : rig.heard.refused)
        cache.MarkUnknown(block);
    EXPECT_TRUE(cache.DpiBlock.Update({}));
    EXPECT_FALSE(cache.ColourBlock.Update({}));
}

TEST(ReportWriter, NoLinkLeftDropsTheQueueAndSendsNothingAfter)
{
    Rig rig;
    Gate gate;
    rig.port.beforeSend = [&](uint8_t marker) {
        if (marker == 1)
            gate.Hold(); // until everything is queued
        if (marker == 2)
            rig.port.cableOpen = false; // unplugged while the second report goes
    };
    bool queryHeard = false;
    QueryResult query;
    query.Result = QueryResult::Outcome::Answered;
    rig.writer.Queue({Numbered(1, {SentBlockKind::KeySlot, 0}), Numbered(2, {SentBlockKind::KeySlot, 1}),
                      Numbered(3, {SentBlockKind::Macro, 4}), Numbered(4, {SentBlockKind::None, 0})});
    rig.writer.QueueQuery(Numbered(5).Bytes, [&](const QueryResult& r) {
        queryHeard = true;
        query = r;
    });
    rig.writer.Queue(Numbered(6, {SentBlockKind::Power, 0}));
    ASSERT_TRUE(gate.WaitArrived());
    gate.Release();
    rig.WaitIdle();

    // The second report still went: the handle was open when it started.
    EXPECT_EQ(rig.port.Markers(), (std::vector<uint8_t>{1, 2}));
    ASSERT_EQ(rig.heard.lost.size(), 1u);
    EXPECT_EQ(rig.heard.lost[0], (std::vector<SentBlockRef>{{SentBlockKind::Macro, 4},
                                                             {SentBlockKind::Power, 0}}));
    EXPECT_TRUE(queryHeard);
    EXPECT_EQ(query.Result, QueryResult::Outcome::NoHandle);
    EXPECT_EQ(rig.writer.Pending(), 0u);

    // A link that comes back gets only what is queued after.
    rig.port.cableOpen = true;
    rig.writer.Queue(Numbered(7));
    rig.WaitIdle();
    EXPECT_EQ(rig.port.Markers(), (std::vector<uint8_t>{1, 2, 7}));
    EXPECT_GE(rig.Gaps().back(), CommandPauseMs);
}

TEST(ReportWriter, TheMouseOwnChangeDropsQueuedReportsOfItsBlockOnly)
{
    Rig rig;
    const SentBlockRef dpi{SentBlockKind::Dpi, 0};
    Gate gate;
    rig.port.beforeSend = [&](uint8_t marker) {
        if (marker == 1)
            gate.Hold();
    };
    rig.writer.Queue({Numbered(1, dpi), Numbered(2, dpi), Numbered(3, {SentBlockKind::Polling, 0}),
                      Numbered(4, dpi)});
    ASSERT_TRUE(gate.WaitArrived());
    // The first is on its way and cannot be called back; the queued ones can.
    EXPECT_EQ(rig.writer.DropQueued(dpi), 2u);
    EXPECT_EQ(rig.writer.DropQueued({SentBlockKind::Colours, 0}), 0u);
    gate.Release();
    rig.WaitIdle();
    EXPECT_EQ(rig.port.Markers(), (std::vector<uint8_t>{1, 3}));
    EXPECT_TRUE(rig.heard.refused.empty());
}

TEST(ReportWriter, AQueryIsOneStepOnOneHandleAndTheReplyGoesToTheUiThread)
{
    Rig rig;
    Report reply{};
    reply[0] = CommandReportId;
    reply[6] = 9;
    rig.port.replies = {reply};
    std::vector<QueryResult> results;
    rig.writer.Queue(Numbered(1));
    rig.writer.QueueQuery(Numbered(2).Bytes, [&](const QueryResult& r) { results.push_back(r); });
    rig.writer.Queue(Numbered(3));
    rig.writer.WaitUntilIdle(WaitLimit);
    EXPECT_TRUE(results.empty()); // not before the UI thread runs what was posted
    rig.ui.RunAll();

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Result, QueryResult::Outcome::Answered);
    EXPECT_EQ(results[0].Reply, reply);
    const auto log = rig.port.Log();
    ASSERT_EQ(log.size(), 3u);
    ASSERT_EQ(rig.port.getTimes.size(), 1u);
    EXPECT_EQ(rig.port.getTimes[0], log[1].atMs + IdentityReplyDelayMs);
    // The reply delay is part of the pause, not added to it.
    EXPECT_EQ(rig.Gaps(), (std::vector<uint64_t>{60, 60}));

    // A refused request, and a read-back that fails, both end as Failed.
    results.clear();
    rig.port.refused = {4};
    rig.writer.QueueQuery(Numbered(4).Bytes, [&](const QueryResult& r) { results.push_back(r); });
    rig.writer.QueueQuery(Numbered(5).Bytes, [&](const QueryResult& r) { results.push_back(r); });
    rig.WaitIdle();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Result, QueryResult::Outcome::Failed);
    EXPECT_EQ(results[1].Result, QueryResult::Outcome::Failed);
    EXPECT_EQ(rig.port.getTimes.size(), 2u); // the refused request is not read back
    EXPECT_TRUE(rig.heard.refused.empty());  // a query leaves no block in doubt
}

// A clock that counts microseconds; NowMs rounds down, as the system clock's does.
class MicrosecondClock : public Clock {
public:
    void SleepMs(unsigned ms) override { now_ += uint64_t{ms} * 1000; }
    uint64_t NowMs() override { return now_ / 1000; }
    uint64_t NowUs() override { return now_; }
    void AdvanceUs(uint64_t us) { now_ += us; }

private:
    std::atomic<uint64_t> now_{600};
};

// Each report takes 300 us on its way and the hand-over to the UI thread 200 us, so that the
// writer takes up pacing in the millisecond after the one its last report ended in.
class SlowDevice : public HidDevice {
public:
    explicit SlowDevice(MicrosecondClock& clock) : clock_(clock) {}
    bool GetAttributes(HidAttributes&) override { return true; }
    bool GetCaps(HidCaps&) override { return true; }
    bool SetFeature(const uint8_t*, size_t) override
    {
        arrivalsUs.push_back(clock_.NowUs());
        clock_.AdvanceUs(300);
        return true;
    }
    bool GetFeature(uint8_t*, size_t) override { return false; }
    bool Read(uint8_t*, size_t) override { return false; }
    void CancelRead() override {}

    std::vector<uint64_t> arrivalsUs; // writer thread only, read once it is idle

private:
    MicrosecondClock& clock_;
};

TEST(ReportWriter, PausesAreWholeWhenTheClockRoundsToMilliseconds)
{
    MicrosecondClock clock;
    SlowDevice device(clock);
    struct Port : ReportPort {
        HidDevice& device;
        explicit Port(HidDevice& d) : device(d) {}
        bool WithPreferredHandle(const std::function<void(HidDevice&)>& work) override
        {
            work(device);
            return true;
        }
    } port(device);
    ReportWriter writer(port, clock, [&](std::function<void()> work) {
        clock.AdvanceUs(200);
        work();
    });
    writer.Hooks.ReportSent = [](const Report&, bool) {};
    writer.Queue(Numbered(0, 5));
    ASSERT_TRUE(writer.WaitUntilIdle(WaitLimit));
    ASSERT_EQ(device.arrivalsUs.size(), 5u);
    for (size_t n = 1; n < device.arrivalsUs.size(); ++n)
        EXPECT_GE(device.arrivalsUs[n] - device.arrivalsUs[n - 1], uint64_t{CommandPauseMs} * 1000) << "report " << n;
}

TEST(ReportWriter, FinishSendsWhatIsQueuedWithinTheLimitAndNoReportStartsAfterIt)
{
    struct Case {
        uint8_t queued;
        unsigned limitMs;
        bool finished;
        size_t sent;
    } cases[] = {
        {10, 5000, true, 10},
        {84, 5000, true, 84},   // the 84th starts exactly at the limit
        {100, 5000, false, 84}, // 100 reports need 5940 ms
        {3, 0, false, 1},       // the first goes at once; the pause would pass the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.queued) << " queued, limit " << c.limitMs);
        Rig rig;
        const uint64_t start = rig.clock.NowMs();
        // Told to finish while the first report is on its way, as at exit in the middle of a
        // long macro download; the time stands still until the writer pauses.
        Gate gate;
        rig.port.beforeSend = [&](uint8_t marker) {
            if (marker == 0)
                gate.Hold();
        };
        rig.writer.Queue(Numbered(0, c.queued));
        ASSERT_TRUE(gate.WaitArrived());
        rig.writer.FinishWithin(c.limitMs);
        gate.Release();
        EXPECT_EQ(rig.writer.Finish(60000), c.finished);
        const auto log = rig.port.Log();
        EXPECT_EQ(log.size(), c.sent);
        for (const Sent& s : log)
            EXPECT_LE(s.atMs, start + c.limitMs);
        for (uint64_t gap : rig.Gaps())
            EXPECT_EQ(gap, CommandPauseMs);
    }
}

// ---- through the device link to the simulated mouse ------------------------------------------

// The writer over the real device link, with the mouse's links changing while reports wait for
// their pause: the test acts at the second pause, before the third report, as the UI thread
// would when the system reports a removal or an arrival.
TEST(ReportWriterOnTheMouse, LinksThatComeAndGoDuringAWrite)
{
    enum class Act { PullCable, PullCableAndRescan, PlugReceiverAndRescan };
    struct Case {
        const char* what;
        bool receiverAtStart;
        Act act;
        std::vector<std::string> links; // where each report the mouse received arrived
        size_t refused;
        size_t lost;
    } cases[] = {
        {"cable pulled, receiver left", true, Act::PullCableAndRescan,
         {"cable", "cable", "receiver", "receiver", "receiver", "receiver"}, 0, 0},
        {"cable pulled, no link left", false, Act::PullCableAndRescan, {"cable", "cable"}, 0, 4},
        {"cable pulled, removal not handled yet", false, Act::PullCable, {"cable", "cable"}, 4, 0},
        {"receiver plugged", false, Act::PlugReceiverAndRescan,
         {"cable", "cable", "cable", "cable", "cable", "cable"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::InstantClock clock;
        SimOptions options;
        options.receiver = c.receiverAtStart;
        options.clock = &clock;
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        UiQueue ui;
        DeviceLink link(backend, clock, [](std::function<void()>) {});
        link.RescanDevices();
        std::vector<SentBlockRef> refused, lost;
        std::optional<ReportWriter> writer;
        writer.emplace(link, clock, ui.Poster());
        writer->Hooks.ReportRefused = [&](SentBlockRef block) { refused.push_back(block); };
        writer->Hooks.LinkLost = [&](const std::vector<SentBlockRef>& blocks) {
            lost.insert(lost.end(), blocks.begin(), blocks.end());
        };

        Gate gate;
        int sleeps = 0;
        clock.onSleep = [&] {
            if (++sleeps == 2)
                gate.Hold();
        };
        std::vector<QueuedReport> reports;
        for (uint8_t n = 0; n < 6; ++n)
            reports.push_back(Numbered(n, {SentBlockKind::KeySlot, n}));
        writer->Queue(reports);
        ASSERT_TRUE(gate.WaitArrived());
        if (c.act == Act::PlugReceiverAndRescan)
            mouse.Plug(SimLink::Receiver);
        else
            mouse.Unplug(SimLink::Cable);
        if (c.act != Act::PullCable)
            link.RescanDevices();
        gate.Release();
        ASSERT_TRUE(writer->WaitUntilIdle(WaitLimit));
        ui.RunAll();

        const auto log = mouse.Log();
        std::vector<std::string> links;
        for (size_t n = 0; n < log.size(); ++n) {
            links.push_back(SimLinkName(log[n].link));
            EXPECT_EQ(log[n].report[4], n); // in order, none lost in the middle
            if (n > 0) {
                EXPECT_GE(log[n].ms - log[n - 1].ms, CommandPauseMs);
            }
        }
        EXPECT_EQ(links, c.links);
        // Every report the mouse did not receive left its block in doubt, and only those.
        EXPECT_EQ(refused.size(), c.refused);
        EXPECT_EQ(lost.size(), c.lost);
        std::vector<SentBlockRef> doubted = refused;
        doubted.insert(doubted.end(), lost.begin(), lost.end());
        for (size_t n = 0; n < doubted.size(); ++n)
            EXPECT_EQ(doubted[n], (SentBlockRef{SentBlockKind::KeySlot, static_cast<uint8_t>(log.size() + n)}));
        writer.reset();
        clock.onSleep = nullptr;
    }
}

// Holds the first report back before it takes the link's handle, so that a test can act while
// the writer has reports queued.
class HeldPort : public ReportPort {
public:
    explicit HeldPort(ReportPort& inner) : inner_(inner) {}
    bool WithPreferredHandle(const std::function<void(HidDevice&)>& work) override
    {
        if (!held_) {
            held_ = true;
            gate.Hold();
        }
        return inner_.WithPreferredHandle(work);
    }
    Gate gate;

private:
    ReportPort& inner_;
    bool held_ = false;
};

// The mouse's DPI button is pressed while a DPI write from the window waits in the queue: the
// queued write must not undo the mouse's level, and the window's own change must still arrive.
TEST(ReportWriterOnTheMouse, TheMouseOwnDpiChangeIsNotUndoneByAQueuedWrite)
{
    test::CommandRig rig;
    DeviceCaches caches;
    auto profile = test::DefaultProfile();
    DirtyGroups dirty = DirtyGroups::All();
    ApplyDirtyGroups(rig.link, caches, *profile, dirty); // the mouse holds the profile
    const uint8_t activeBefore = rig.mouse.State().dpi->active;
    const uint8_t pressedLevel = activeBefore == 1 ? 2 : 1; // 1-based, as the mouse counts
    rig.Clear();

    test::StepClock writerClock{rig.steps};
    HeldPort port(rig.link);
    ReportWriter writer(port, writerClock, [](std::function<void()> work) { work(); });
    rig.link.Hooks.QueueCommandReport = [&](const Report& r) { writer.Queue({r, BlockWrittenBy(r)}); };

    // In the window: button 1 and the step of DPI level 2; the key report goes first.
    profile->KeySlots[0].KeyValue = {0x10, 0x02, 0};
    profile->XYSettingValue[1] = static_cast<uint16_t>(profile->XYSettingValue[1] + 5);
    dirty = DirtyGroups::All();
    EXPECT_TRUE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    ASSERT_TRUE(port.gate.WaitArrived());

    // On the mouse, and its report handled as the window handles it.
    ASSERT_TRUE(rig.mouse.PressDpiButton(pressedLevel, 1));
    MouseChange change;
    change.Level = static_cast<uint8_t>(pressedLevel - 1);
    change.Rate = profile->PollingRateValue[0];
    ApplyMouseChange(change, *profile);
    EXPECT_TRUE(TakeMouseChange(rig.link, caches, *profile, writer));
    port.gate.Release();
    ASSERT_TRUE(writer.WaitUntilIdle(WaitLimit));
    EXPECT_EQ(rig.mouse.State().dpi->active, pressedLevel);
    std::vector<uint8_t> codes;
    for (const SimReport& r : rig.Reports())
        codes.push_back(r[2]);
    EXPECT_EQ(codes, std::vector<uint8_t>{KeyAssignmentCommand});

    // The next apply sends the DPI block as the profile now stands: the window's step with the
    // mouse's level. After it the sent copies agree with the mouse, and nothing more goes.
    rig.Clear();
    dirty = DirtyGroups::All();
    EXPECT_TRUE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    ASSERT_TRUE(writer.WaitUntilIdle(WaitLimit));
    ASSERT_EQ(rig.Reports().size(), 1u);
    EXPECT_EQ(rig.Reports()[0][2], DpiLevelsCommand);
    const DpiBlock expected = EncodeDpiBlock(*profile, CurrentDpiTables());
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + DpiBlockCompared, rig.Reports()[0].begin() + 7));
    EXPECT_EQ(rig.mouse.State().dpi->active, pressedLevel);
    rig.Clear();
    dirty = DirtyGroups::All();
    EXPECT_FALSE(ApplyDirtyGroups(rig.link, caches, *profile, dirty));
    ASSERT_TRUE(writer.Finish(60000));
    EXPECT_TRUE(rig.Reports().empty());
}

} // namespace
