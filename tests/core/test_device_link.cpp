// SPDX-License-Identifier: GPL-2.0-or-later
// The device link against the simulated mouse, with time and the UI thread replaced by fakes.

#include "device/device_link.h"
#include "device/report_writer.h"

#include "sim_backend.h"
#include "sim_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

using namespace vexmo;

namespace {

// Tests DeviceLink, which finds the mouse's cable and receiver interfaces, keeps a command handle
// for each link, runs a reader on each link's notification interface, and follows every command
// with a pause. Each test builds a Rig: a simulated mouse behind a simulated HID backend, wrapped
// in TrackingBackend, which counts open handles, logs open attempts, fails GetFeature on demand
// and can reorder the listing. A RecordingClock makes every sleep instant, and a UiQueue holds
// posted work until the test runs it on its own thread. Most tests rescan first, poll until the
// readers are up, drive the mouse, then drain the UI queue. WaitLimitMs caps every wait that uses
// real time, so a stuck reader fails the test instead of hanging it.
constexpr int WaitLimitMs = 5000;

// Records every sleep and advances its time by it; never waits.
class RecordingClock : public Clock {
public:
    // Logging the sleep and advancing time under one lock keeps Sleeps and NowMs consistent for
    // callers on other threads. Time moves only here, so the mouse's log times differ by exactly
    // the sleeps between two commands.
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
    std::vector<unsigned> Sleeps()
    {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }
    void ClearSleeps()
    {
        std::lock_guard lock(mutex_);
        sleeps_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<unsigned> sleeps_;
    // Starts at 1000 ms; with no sleep in between, two NowMs calls return the same value.
    uint64_t now_ = 1000;
};

// Stands in for the UI thread: work handed over is queued until the test runs it.
class UiQueue {
public:
    // The lambda captures this, so the queue must outlive whatever holds the poster; Rig declares
    // ui before link for that reason. Each post wakes WaitForPosted.
    UiPost Poster()
    {
        return [this](std::function<void()> work) {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
            changed_.notify_all();
        };
    }
    // Waits in real time until at least count items are queued and returns false at the limit.
    // Only items not yet run are counted, so the count starts again from zero after RunAll.
    bool WaitForPosted(size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(WaitLimitMs),
                                 [&] { return work_.size() >= count; });
    }
    size_t Posted()
    {
        std::lock_guard lock(mutex_);
        return work_.size();
    }
    // The queue is swapped out under the lock and run outside it, so work that posts more work
    // cannot deadlock. Work posted during the run waits for the next RunAll, which is why the
    // writer tests call it in a loop.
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
    std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
};

// Polls every millisecond until the condition holds, and returns false once the deadline has
// passed. It is used for state that reader threads set, where there is nothing to wait on.
template <class Condition> bool WaitUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitLimitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Wraps the simulated backend to count the handles open on each path (probes that leak, or a
// second reader, show up here), to note every path an open was tried on, to make GetFeature
// fail on demand, and to let a device arrive at the front of the list, moving every other
// interface one position on, as during a hot-plug burst.
class TrackingBackend : public HidBackend {
public:
    // Only a reference to inner is kept, so the wrapped backend must outlive this one; Rig
    // declares simBackend first.
    explicit TrackingBackend(HidBackend& inner) : inner_(inner) {}

    // Built from ListInterfaces so that both give the same order. Each call therefore also counts
    // as a listing toward newcomerAfter.
    std::vector<std::string> EnumerateInterfaces() override
    {
        std::vector<std::string> paths;
        for (auto& listed : ListInterfaces())
            paths.push_back(listed.Path);
        return paths;
    }
    // Clearing Ids forces the link to open each interface to identify it. The newcomer test relies
    // on short-circuiting: listings_ only counts once newcomerAfter is set. For example, with
    // newcomerAfter 1, listing 0 comes without the newcomer and listings 1 and later come with it
    // at index 0.
    std::vector<HidListedInterface> ListInterfaces() override
    {
        std::vector<HidListedInterface> listed = inner_.ListInterfaces();
        if (!listIds)
            for (auto& entry : listed)
                entry.Ids.reset();
        if (newcomerAfter >= 0 && listings_++ >= newcomerAfter)
            listed.insert(listed.begin(),
                          {std::string(Newcomer), HidAttributes{0x1209, 0x0777, 0}});
        return listed;
    }
    // The path is logged before the open is tried, so failed attempts on decoys also show in
    // TriedPaths. Only a successful open is wrapped in Tracked and counted as a live handle.
    std::unique_ptr<HidDevice> Open(const std::string& path, HidOpenError* error = nullptr) override
    {
        {
            std::lock_guard lock(mutex_);
            tried_.push_back(path);
        }
        std::unique_ptr<HidDevice> device = inner_.Open(path, error);
        if (!device)
            return nullptr;
        return std::make_unique<Tracked>(*this, path, std::move(device));
    }
    // Paths an open was tried on, in order.
    std::vector<std::string> TriedPaths()
    {
        std::lock_guard lock(mutex_);
        return tried_;
    }
    int LiveHandles(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return live_[path];
    }
    int AllLiveHandles()
    {
        // Sums every path's count, closed paths included at zero. A nonzero result after a link is
        // destroyed means a handle outlived it.
        std::lock_guard lock(mutex_);
        int total = 0;
        for (auto& [path, count] : live_)
            total += count;
        return total;
    }
    // Atomic because Tracked::GetFeature may read it on a thread other than the one setting it.
    std::atomic<bool> FailGetFeature{false};
    // With it set, the listing passes the ids on; without, the link has to open every
    // interface to learn them, as with a backend that cannot list them.
    bool listIds = true;
    // A device that cannot be opened is listed first from the listing after this many on;
    // -1: never.
    int newcomerAfter = -1;
    static constexpr const char* Newcomer = "test:newcomer";

private:
    // Counts itself live from construction to destruction, so live_ always equals the handles the
    // link holds. It refers back to its owner, so every Tracked must be destroyed before the
    // backend is; Rig's member order ensures this.
    class Tracked : public HidDevice {
    public:
        Tracked(TrackingBackend& owner, std::string path, std::unique_ptr<HidDevice> inner)
            : owner_(owner), path_(std::move(path)), inner_(std::move(inner))
        {
            std::lock_guard lock(owner_.mutex_);
            ++owner_.live_[path_];
        }
        ~Tracked() override
        {
            std::lock_guard lock(owner_.mutex_);
            --owner_.live_[path_];
        }
        bool GetAttributes(HidAttributes& out) override { return inner_->GetAttributes(out); }
        bool GetCaps(HidCaps& out) override { return inner_->GetCaps(out); }
        bool SetFeature(const uint8_t* data, size_t len) override
        {
            return inner_->SetFeature(data, len);
        }
        // With the flag set, the call fails without reaching the mouse, so the mouse's side does
        // not see the read.
        bool GetFeature(uint8_t* data, size_t len) override
        {
            return !owner_.FailGetFeature && inner_->GetFeature(data, len);
        }
        bool Read(uint8_t* data, size_t len) override { return inner_->Read(data, len); }
        void CancelRead() override { inner_->CancelRead(); }

    private:
        TrackingBackend& owner_;
        std::string path_;
        std::unique_ptr<HidDevice> inner_;
    };

    HidBackend& inner_;
    std::mutex mutex_;
    std::map<std::string, int> live_;
    std::vector<std::string> tried_;
    // Number of listings handed out since newcomerAfter was set; with newcomerAfter 0, the very
    // next listing already carries the newcomer.
    int listings_ = 0;
};

// The simulated mouse, the link under test and everything the main window would plug into it.
struct Rig {
    // The mouse is built from options that point at clock, which is declared earlier and so
    // already exists. The link is emplaced in the body, once every member it refers to is built.
    // Its hooks record calls instead of driving a window.
    explicit Rig(SimOptions options) : mouse(WithClock(options, clock))
    {
        link.emplace(backend, clock, ui.Poster());
        link->Hooks.RestartStatusTimer = [this] { ++timerRestarts; };
        link->Hooks.RequestQuietApply = [this] { ++quietApplies; };
        link->Hooks.MouseChangeReport = [this](const Report& r) {
            changes.push_back(r);
            changeThreads.push_back(std::this_thread::get_id());
        };
        link->Hooks.DecodeIdentityReply = [this](const Report& r) { replies.push_back(r); };
    }

    static SimOptions WithClock(SimOptions options, Clock& clock)
    {
        options.clock = &clock;
        return options;
    }
    // Polls until both counters read exactly 1, since a reader starts on its own thread after the
    // rescan returns.
    bool ReaderReading(const LinkRecord& l)
    {
        return WaitUntil([&] { return l.ReaderBusy.load() == 1 && l.ReaderRun.load() == 1; });
    }
    // Gives the position in a fresh listing, or the list's size when the path is absent. It takes
    // a listing of its own, which advances the newcomer count.
    int MemberIndexOf(const std::string& path)
    {
        auto list = backend.EnumerateInterfaces();
        return int(std::find(list.begin(), list.end(), path) - list.begin());
    }
    // Paths the mouse received command reports on, in order.
    std::vector<std::string> CommandPaths()
    {
        // Each entry of the mouse's log is one command report it received, so an empty result
        // means nothing reached the mouse.
        std::vector<std::string> paths;
        for (auto& entry : mouse.Log())
            paths.push_back(entry.path);
        return paths;
    }

    RecordingClock clock;
    SimMouse mouse;
    SimHidBackend simBackend{mouse};
    TrackingBackend backend{simBackend};
    UiQueue ui;
    int timerRestarts = 0;
    int quietApplies = 0;
    std::vector<Report> changes;
    std::vector<std::thread::id> changeThreads;
    std::vector<Report> replies;
    // Members are destroyed in reverse order, so the link and its readers go before the queue,
    // backends, mouse and clock.
    std::optional<DeviceLink> link; // last: destroyed before everything it uses
};

// Builds options with the given links plugged in and everything else at its default.
SimOptions Plugged(bool cable, bool receiver)
{
    SimOptions options;
    options.cable = cable;
    options.receiver = receiver;
    return options;
}

TEST(DeviceLinkRescan, OpensPresentLinksAndRoutesCommandsToThePreferredHandle)
{
    // The last case has nothing plugged in. When both links are present, commands go to the cable.
    struct Case {
        bool cable, receiver;
        const char* commandPath; // null: nothing may be sent
    } cases[] = {
        {true, true, "sim:cable/feature"},
        {false, true, "sim:receiver/feature"},
        {true, false, "sim:cable/feature"},
        {false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cable " << c.cable << ", receiver " << c.receiver);
        Rig rig(Plugged(c.cable, c.receiver));
        DeviceLink& link = *rig.link;
        link.RescanDevices();

        // Connected is 1 when either link is present. The status timer restarts only when
        // connected, but the quiet apply is asked for on every rescan.
        EXPECT_EQ(link.Connected, (c.cable || c.receiver) ? 1 : 0);
        EXPECT_EQ(rig.timerRestarts, link.Connected);
        EXPECT_EQ(rig.quietApplies, 1);
        for (auto [record, present, name] :
             {std::tuple{&link.CableLink, c.cable, "cable"},
              std::tuple{&link.ReceiverLink, c.receiver, "receiver"}}) {
            SCOPED_TRACE(name);
            const std::string base = std::string("sim:") + name;
            EXPECT_EQ(record->FeaturePresent, present ? 1 : 0);
            EXPECT_EQ(record->FeatureHandle != nullptr, present);
            EXPECT_EQ(record->FeaturePath, present ? base + "/feature" : "");
            EXPECT_EQ(record->InputPath(), present ? base + "/input" : "");
            if (present) {
                // The recorded indices are positions in the listing, so they match MemberIndexOf
                // as long as the listing has not moved.
                EXPECT_EQ(record->FeatureIndex, rig.MemberIndexOf(base + "/feature"));
                EXPECT_EQ(record->InputIndex(), rig.MemberIndexOf(base + "/input"));
                EXPECT_TRUE(rig.ReaderReading(*record));
            } else {
                EXPECT_FALSE(link.ReaderRunning(*record));
            }
        }

        // The report's bytes as received by the mouse must equal ReportBuffer, so what is sent is
        // the buffer exactly as built.
        const uint8_t interval = 4;
        link.BuildCommandReport(0x07, 0x01, std::span(&interval, 1));
        link.SendAndWait();
        auto log = rig.mouse.Log();
        if (c.commandPath) {
            // With both links present, four handles remain at the end: two command handles and two
            // readers.
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].path, c.commandPath);
            EXPECT_TRUE(std::equal(log[0].report.begin(), log[0].report.end(),
                                   link.ReportBuffer.begin()));
        } else {
            EXPECT_TRUE(log.empty());
        }
        // The pause follows a command whether or not it went anywhere.
        EXPECT_EQ(rig.clock.Sleeps(), std::vector<unsigned>{CommandPauseMs});
        // Probe handles are all closed again: only the command handles and readers stay open.
        EXPECT_EQ(rig.backend.AllLiveHandles(), 2 * (int(c.cable) + int(c.receiver)));
    }
}

TEST(DeviceLinkRescan, InterfaceWithInputAndFeatureReportsIsTheNotificationInterface)
{
    // The notification interface here also carries feature reports. The link must still read on it
    // and keep commands on the feature interface.
    SimOptions options = Plugged(true, false);
    options.inputAlsoFeature = true;
    Rig rig(options);
    DeviceLink& link = *rig.link;
    link.RescanDevices();

    EXPECT_EQ(link.CableLink.InputPath(), "sim:cable/input");
    EXPECT_EQ(link.CableLink.FeaturePath, "sim:cable/feature");
    EXPECT_TRUE(rig.ReaderReading(link.CableLink));
    link.BuildCommandReport(0x0A, 0x01, std::vector<uint8_t>{2});
    link.SendCommandReport();
    EXPECT_EQ(rig.CommandPaths(), std::vector<std::string>{"sim:cable/feature"});
}

TEST(DeviceLinkRescan, RescanKeepsTheOpenHandleAndTheRunningReader)
{
    Rig rig(Plugged(true, true));
    DeviceLink& link = *rig.link;
    link.RescanDevices();
    ASSERT_TRUE(rig.ReaderReading(link.CableLink));
    ASSERT_TRUE(rig.ReaderReading(link.ReceiverLink));
    // Raw pointers are kept only for comparison: equal pointers after the rescans mean that
    // neither handle was reopened.
    HidDevice* cableHandle = link.CableLink.FeatureHandle.get();
    HidDevice* receiverHandle = link.ReceiverLink.FeatureHandle.get();

    link.RescanDevices();
    link.RescanDevices();

    EXPECT_EQ(link.CableLink.FeatureHandle.get(), cableHandle);
    EXPECT_EQ(link.ReceiverLink.FeatureHandle.get(), receiverHandle);
    // All three rescans found the mouse connected, so each one restarted the timer.
    EXPECT_EQ(rig.timerRestarts, 3);
    EXPECT_EQ(rig.quietApplies, 3);
    for (const char* path : {"sim:cable/feature", "sim:cable/input", "sim:receiver/feature",
                             "sim:receiver/input"})
        EXPECT_EQ(rig.backend.LiveHandles(path), 1) << path;

    // Each report of the mouse arrives once: one reader per link.
    ASSERT_TRUE(rig.mouse.PressDpiButton(2, 4));
    ASSERT_TRUE(rig.ui.WaitForPosted(1));
    rig.ui.RunAll();
    ASSERT_EQ(rig.changes.size(), 1u);
    EXPECT_EQ(rig.changes[0][4], 2);
}

TEST(DeviceLinkRescan, UnplugEndsTheReaderAndTheNextRescanClosesTheLink)
{
    Rig rig(Plugged(true, true));
    DeviceLink& link = *rig.link;
    link.RescanDevices();
    ASSERT_TRUE(rig.ReaderReading(link.CableLink));
    ASSERT_TRUE(rig.ReaderReading(link.ReceiverLink));

    rig.mouse.Unplug(SimLink::Cable);
    // The reader ends on its own thread when the unplugged device fails its read, so the test
    // polls.
    ASSERT_TRUE(WaitUntil([&] { return !link.ReaderRunning(link.CableLink); }));
    EXPECT_EQ(link.CableLink.InputPath(), "");
    EXPECT_EQ(rig.backend.LiveHandles("sim:cable/input"), 0);
    // The command handle waits for the rescan that no longer sees the cable.
    EXPECT_NE(link.CableLink.FeatureHandle, nullptr);
    EXPECT_TRUE(link.ReaderRunning(link.ReceiverLink));

    link.RescanDevices();
    EXPECT_EQ(link.CableLink.FeaturePresent, 0);
    EXPECT_EQ(link.CableLink.FeatureHandle, nullptr);
    EXPECT_EQ(link.CableLink.FeaturePath, "");
    EXPECT_EQ(rig.backend.LiveHandles("sim:cable/feature"), 0);
    // The receiver alone keeps the mouse connected.
    EXPECT_EQ(link.Connected, 1);
    link.BuildCommandReport(0x09, 0x01, std::vector<uint8_t>{2, 0});
    link.SendCommandReport();
    EXPECT_EQ(rig.CommandPaths(), std::vector<std::string>{"sim:receiver/feature"});

    // Plugged back in, the cable is recorded anew and gets a reader again.
    rig.mouse.Plug(SimLink::Cable);
    link.RescanDevices();
    EXPECT_EQ(link.CableLink.InputPath(), "sim:cable/input");
    EXPECT_NE(link.CableLink.FeatureHandle, nullptr);
    EXPECT_TRUE(rig.ReaderReading(link.CableLink));

    // The last link gone: not connected, so the status timer is not restarted.
    rig.mouse.Unplug(SimLink::Cable);
    rig.mouse.Unplug(SimLink::Receiver);
    // Saved so the check below sees only the restarts added by the final rescan.
    const int restarts = rig.timerRestarts;
    link.RescanDevices();
    EXPECT_EQ(link.Connected, 0);
    EXPECT_EQ(rig.timerRestarts, restarts);
    EXPECT_EQ(link.PreferredHandle(), nullptr);
}

TEST(DeviceLinkRescan, OnlyTheFirst150InterfacesAreExamined)
{
    // Decoys push the cable's interfaces towards the end of the probed range and past it.
    for (int decoys : {144, 145, 146}) {
        SCOPED_TRACE(decoys);
        SimOptions options = Plugged(true, false);
        options.extraDecoys = decoys;
        Rig rig(options);
        const bool featureProbed = rig.MemberIndexOf("sim:cable/feature") < 150;
        const bool inputProbed = rig.MemberIndexOf("sim:cable/input") < 150;
        DeviceLink& link = *rig.link;
        link.RescanDevices();

        EXPECT_EQ(link.Connected, featureProbed ? 1 : 0);
        EXPECT_EQ(link.CableLink.FeatureHandle != nullptr, featureProbed);
        EXPECT_EQ(link.CableLink.InputPath(), inputProbed ? "sim:cable/input" : "");
        if (inputProbed)
            EXPECT_TRUE(rig.ReaderReading(link.CableLink));
        else
            EXPECT_FALSE(link.ReaderRunning(link.CableLink));
    }
}

TEST(DeviceLinkRescan, OpensOnlyInterfacesListedWithTheMousesIds)
{
    // Two rescans per case, so any interface that a second rescan opened anew would also show in
    // TriedPaths.
    for (bool listIds : {true, false}) {
        SCOPED_TRACE(listIds ? "ids listed" : "ids not listed");
        SimOptions options = Plugged(true, true);
        options.extraDecoys = 3;
        Rig rig(options);
        rig.backend.listIds = listIds;
        DeviceLink& link = *rig.link;
        link.RescanDevices();
        link.RescanDevices();

        EXPECT_EQ(link.Connected, 1);
        EXPECT_TRUE(rig.ReaderReading(link.CableLink));
        EXPECT_TRUE(rig.ReaderReading(link.ReceiverLink));
        std::vector<std::string> others;
        // rfind with position 0 is a starts-with test, so others keeps only paths outside the
        // mouse's two links.
        for (const std::string& path : rig.backend.TriedPaths())
            if (path.rfind("sim:cable/", 0) != 0 && path.rfind("sim:receiver/", 0) != 0)
                others.push_back(path);
        // Without ids the probe has to open everything to find out.
        if (listIds)
            EXPECT_EQ(others, std::vector<std::string>{});
        else
            EXPECT_FALSE(others.empty());
    }
}

TEST(DeviceLinkRescan, MouseInterfacesRefusedForWantOfPermissionAreNoted)
{
    // connected gives the expected Connected value; cableDenied and receiverDenied give the
    // expected AccessDenied values.
    struct Case {
        const char* name;
        bool denyCable, denyReceiver, listIds;
        int connected, cableDenied, receiverDenied;
    } cases[] = {
        {"nothing refused", false, false, true, 1, 0, 0},
        {"cable refused, receiver open", true, false, true, 1, 1, 0},
        {"both refused", true, true, true, 0, 1, 1},
        // A refusal cannot be put down to the mouse when the ids are only known once open.
        {"both refused, ids not listed", true, true, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(Plugged(true, true));
        // listIds is set before the first rescan, so the link sees the chosen listing from the
        // start.
        rig.backend.listIds = c.listIds;
        rig.mouse.SetDenied(SimLink::Cable, c.denyCable);
        rig.mouse.SetDenied(SimLink::Receiver, c.denyReceiver);
        DeviceLink& link = *rig.link;
        link.RescanDevices();
        EXPECT_EQ(link.Connected, c.connected);
        EXPECT_EQ(link.CableLink.AccessDenied, c.cableDenied);
        EXPECT_EQ(link.ReceiverLink.AccessDenied, c.receiverDenied);
        EXPECT_EQ(link.MouseAccessDenied(), c.cableDenied || c.receiverDenied);

        // Once the user may open the nodes, the next rescan finds the mouse and forgets it all.
        rig.mouse.SetDenied(SimLink::Cable, false);
        rig.mouse.SetDenied(SimLink::Receiver, false);
        link.RescanDevices();
        EXPECT_EQ(link.Connected, 1);
        EXPECT_FALSE(link.MouseAccessDenied());
    }
}

TEST(DeviceLinkOpen, ReopensByTheRecordedPathAndKeepsOnlyTheLinksCommandInterface)
{
    Rig rig(Plugged(true, true));
    DeviceLink& link = *rig.link;
    link.RescanDevices();

    // A device arrives at the front of the list: every position moves on by one, and the
    // cable's old position now names its keyboard collection. The path still names the
    // command interface.
    rig.backend.newcomerAfter = 0;
    ASSERT_NE(rig.backend.EnumerateInterfaces()[size_t(link.CableLink.FeatureIndex)],
              "sim:cable/feature");
    link.OpenFeatureInterface(link.CableLink);
    ASSERT_NE(link.CableLink.FeatureHandle, nullptr);
    // A count of 1 shows the reopen replaced the handle instead of adding one beside it.
    EXPECT_EQ(rig.backend.LiveHandles("sim:cable/feature"), 1) << "the old handle is closed";
    link.BuildCommandReport(0x0A, 0x01, std::vector<uint8_t>{3});
    link.SendCommandReport();
    EXPECT_EQ(rig.CommandPaths(), std::vector<std::string>{"sim:cable/feature"});

    // A path that names another collection of the mouse is not kept, nor one that has gone.
    link.ReceiverLink.FeaturePath = "sim:receiver/input";
    link.OpenFeatureInterface(link.ReceiverLink);
    EXPECT_EQ(link.ReceiverLink.FeatureHandle, nullptr);
    // Unplugging removes the path from the listing, so the reopen that follows finds nothing to
    // keep.
    rig.mouse.Unplug(SimLink::Cable);
    link.OpenFeatureInterface(link.CableLink);
    EXPECT_EQ(link.CableLink.FeatureHandle, nullptr);

    // Without a recorded path the link stays as it was.
    link.ReceiverLink.FeaturePath = "sim:receiver/feature";
    link.OpenFeatureInterface(link.ReceiverLink);
    HidDevice* receiverHandle = link.ReceiverLink.FeatureHandle.get();
    ASSERT_NE(receiverHandle, nullptr);
    link.ReceiverLink.FeaturePath.clear();
    link.OpenFeatureInterface(link.ReceiverLink);
    EXPECT_EQ(link.ReceiverLink.FeatureHandle.get(), receiverHandle);
}

TEST(DeviceLinkReader, OpensTheNotificationInterfaceByPathWhenTheListMovesDuringARescan)
{
    Rig rig(Plugged(true, false));
    DeviceLink& link = *rig.link;
    // The rescan's own listing is the last without the newcomer: the reader is started after
    // the list has moved.
    rig.backend.newcomerAfter = 1;
    link.RescanDevices();
    ASSERT_TRUE(rig.ReaderReading(link.CableLink));
    EXPECT_EQ(rig.backend.LiveHandles("sim:cable/input"), 1);
    EXPECT_EQ(rig.backend.LiveHandles("sim:cable/feature"), 1) << "only the command handle";

    ASSERT_TRUE(rig.mouse.PressDpiButton(2, 4));
    ASSERT_TRUE(rig.ui.WaitForPosted(1));
    rig.ui.RunAll();
    EXPECT_EQ(rig.changes.size(), 1u);
}

TEST(DeviceLinkReader, ReaderOnAnotherCollectionDoesNotCountAsRunning)
{
    Rig rig(Plugged(true, false));
    DeviceLink& link = *rig.link;
    // The notification record names the command interface (as a reused node number could).
    const std::string wrong = "sim:cable/feature";
    // The feature path is recorded as the notification interface by hand, without a rescan.
    ASSERT_TRUE(link.CableLink.RecordInputIfNone(rig.MemberIndexOf(wrong), wrong));
    link.StartInputReader(link.CableLink);

    EXPECT_FALSE(link.ReaderRunning(link.CableLink));
    EXPECT_EQ(link.CableLink.InputPath(), "");
    // Zero handles means the rejected reader closed what it opened, and no command handle exists
    // without a rescan.
    EXPECT_EQ(rig.backend.AllLiveHandles(), 0);

    // The status check sees the reader missing and rescans, which records the right one.
    link.RescanDevices();
    EXPECT_EQ(link.CableLink.InputPath(), "sim:cable/input");
    EXPECT_TRUE(rig.ReaderReading(link.CableLink));
}

TEST(DeviceLinkCommands, ReportLayoutAndSequenceWrap)
{
    Rig rig(Plugged(false, false));
    DeviceLink& link = *rig.link;
    // Starting at 254 lets three builds show the wrap: 254, 255, then 0.
    link.SequenceNumber = 254;
    // The 0xAA fill shows that building zeroes the whole buffer past the data, not just the bytes
    // it writes.
    link.ReportBuffer.fill(0xAA);

    const std::vector<uint8_t> slot = {3, 0x10, 0x04, 0x00};
    link.BuildCommandReport(0x04, 0x01, slot);
    // Traced from this call: byte 2 holds the command 0x04, byte 4 the sequence number 254, byte 5
    // the 0x01 argument, byte 6 the data length 4, and the four data bytes follow from byte 7.
    const std::vector<uint8_t> head = {0x0C, 0x01, 0x04, 0x00, 254, 0x01, 4, 3, 0x10, 0x04, 0x00};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), link.ReportBuffer.begin()));
    EXPECT_TRUE(std::all_of(link.ReportBuffer.begin() + head.size(), link.ReportBuffer.end(),
                            [](uint8_t b) { return b == 0; }));

    link.BuildCommandReport(0x04, 0x01, slot);
    EXPECT_EQ(link.ReportBuffer[4], 255);
    link.BuildCommandReport(0x04, 0x01, slot);
    EXPECT_EQ(link.ReportBuffer[4], 0);
    // SequenceNumber holds the next number to use: after 254, 255 and 0 have been used, it reads
    // 1.
    EXPECT_EQ(link.SequenceNumber, 1);

    // A block longer than its meaningful length: the length is kept, the bytes are copied.
    std::vector<uint8_t> block(25);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(0x40 + i);
    // Here the length, 12, is given apart from the data. The 25 bytes fill positions 7 to 31, and
    // 32 stays zero.
    link.BuildCommandReport(0x08, 0x01, 12, block);
    EXPECT_EQ(link.ReportBuffer[6], 12);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), link.ReportBuffer.begin() + 7));
    EXPECT_EQ(link.ReportBuffer[32], 0);

    // More data than a report holds: only what fits in the sent bytes is copied.
    link.ReportBuffer.fill(0xAA);
    link.BuildCommandReport(0x0E, 0x12, std::vector<uint8_t>(40, 0x77));
    // 26 bytes fit: positions 7 to 32, so byte 32 still holds 0x77 and the length byte reads 26
    // rather than 40.
    EXPECT_EQ(link.ReportBuffer[6], 26);
    EXPECT_EQ(link.ReportBuffer[32], 0x77);
    EXPECT_TRUE(std::all_of(link.ReportBuffer.begin() + 33, link.ReportBuffer.end(),
                            [](uint8_t b) { return b == 0; }));
}

TEST(DeviceLinkCommands, EveryCommandIsFollowedBy60Ms)
{
    Rig rig(Plugged(true, false));
    DeviceLink& link = *rig.link;
    link.RescanDevices();
    // Three sends, each followed by its pause, then one explicit pause: four sleeps in all.
    for (uint8_t level = 1; level <= 3; ++level) {
        link.BuildCommandReport(0x0A, 0x01, std::vector<uint8_t>{level});
        link.SendAndWait();
    }
    link.PauseAfterCommand();
    EXPECT_EQ(rig.clock.Sleeps(), std::vector<unsigned>(4, CommandPauseMs));
    auto log = rig.mouse.Log();
    ASSERT_EQ(log.size(), 3u);
    // The clock moves only while sleeping, so the times between commands in the mouse's log are
    // exactly the pauses.
    EXPECT_EQ(log[1].ms - log[0].ms, CommandPauseMs);
    EXPECT_EQ(log[2].ms - log[1].ms, CommandPauseMs);
}

TEST(DeviceLinkCommands, EverySendIsToldToTheHookWithItsOutcome)
{
    Rig rig(Plugged(true, false));
    DeviceLink& link = *rig.link;
    link.RescanDevices();
    std::vector<std::pair<Report, bool>> sent;
    // The hook receives the report together with whether the mouse took it.
    link.Hooks.CommandReportSent = [&](const Report& r, bool taken) { sent.push_back({r, taken}); };

    link.BuildCommandReport(0x0A, 0x01, std::vector<uint8_t>{2});
    link.SendAndWait();
    // The cable's command handle is kept until a rescan, so the next send still goes to it and
    // fails.
    rig.mouse.Unplug(SimLink::Cable);
    link.BuildCommandReport(0x0B, 0x01, std::vector<uint8_t>{3, 0});
    link.SendAndWait();

    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].second);
    EXPECT_EQ(sent[0].first[2], 0x0A);
    EXPECT_FALSE(sent[1].second) << "the unplugged mouse did not take it";
    EXPECT_TRUE(std::equal(sent[1].first.begin(), sent[1].first.end(), link.ReportBuffer.begin()));
    // The failure changes nothing else: the pause follows as always.
    EXPECT_EQ(rig.clock.Sleeps(), std::vector<unsigned>(2, CommandPauseMs));

    // Without a handle nothing is sent, so nothing is told.
    link.RescanDevices();
    link.BuildCommandReport(0x0A, 0x01, std::vector<uint8_t>{1});
    link.SendCommandReport();
    EXPECT_EQ(sent.size(), 2u);
}

TEST(DeviceLinkQuery, RetriesOnceWhenTheAnswerIsLateAndStopsAtAFailure)
{
    enum class Fault { None, GetFeatureFails, Unplugged };
    struct Case {
        const char* name;
        int lateAnswers;
        Fault fault;
        // The expected sleeps include one 10 ms sleep for each query sent, and none when the send
        // itself fails.
        size_t queriesSent;
        std::vector<unsigned> sleeps;
        bool decoded;
        IdentityQueryOutcome outcome;
    } cases[] = {
        {"answer at once", 0, Fault::None, 1, {10}, true, IdentityQueryOutcome::Answered},
        {"late once", 1, Fault::None, 2, {10, 10}, true, IdentityQueryOutcome::Answered},
        {"late twice: no third query", 2, Fault::None, 2, {10, 10}, false,
         IdentityQueryOutcome::NoData},
        {"get-feature fails", 0, Fault::GetFeatureFails, 1, {10}, false,
         IdentityQueryOutcome::Failed},
        {"set-feature fails", 0, Fault::Unplugged, 0, {}, false, IdentityQueryOutcome::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(Plugged(true, true));
        DeviceLink& link = *rig.link;
        link.RescanDevices();
        rig.clock.ClearSleeps();
        rig.mouse.AnswerLate(c.lateAnswers);
        rig.backend.FailGetFeature = c.fault == Fault::GetFeatureFails;
        // Unplugged after the rescan, the cable keeps its command handle, so the query goes there
        // and fails at the send. An empty log shows the receiver was not tried either.
        if (c.fault == Fault::Unplugged)
            rig.mouse.Unplug(SimLink::Cable);
        // With 255 here, a second query must carry 0, which uint8_t(255 + i) gives for i equal to
        // 1.
        link.SequenceNumber = 255;

        EXPECT_EQ(link.QueryDeviceInfo(), c.outcome);

        auto log = rig.mouse.Log();
        ASSERT_EQ(log.size(), c.queriesSent);
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].path, "sim:cable/feature");
            EXPECT_EQ(log[i].report[2], IdentityQueryCommand);
            // A query carries no argument byte and no data length.
            EXPECT_EQ(log[i].report[5], 0);
            EXPECT_EQ(log[i].report[6], 0);
            // The repeated query is built afresh, with the next sequence number.
            EXPECT_EQ(log[i].report[4], uint8_t(255 + i));
        }
        EXPECT_EQ(rig.clock.Sleeps(), c.sleeps);
        // The decode hook is called only for an answer that arrived, and at most once.
        ASSERT_EQ(rig.replies.size(), c.decoded ? 1u : 0u);
        if (c.decoded) {
            SimReport expected = rig.mouse.IdentityReply();
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rig.replies[0].begin()));
        }
    }
}

TEST(DeviceLinkQuery, ThroughTheWriterTheSameExchangeKeepsThePauseBeforeTheRetry)
{
    enum class Fault { None, GetFeatureFails, Unplugged };
    struct Case {
        const char* name;
        int lateAnswers;
        Fault fault;
        size_t queriesSent;
        // Unlike the direct query, the writer sleeps 50 ms before sending the second query,
        // between the two reply delays.
        std::vector<unsigned> sleeps; // the reply delays, and the pause before a second query
        bool decoded;
        IdentityQueryOutcome outcome;
    } cases[] = {
        {"answer at once", 0, Fault::None, 1, {10}, true, IdentityQueryOutcome::Answered},
        {"late once", 1, Fault::None, 2, {10, 50, 10}, true, IdentityQueryOutcome::Answered},
        {"late twice: no third query", 2, Fault::None, 2, {10, 50, 10}, false,
         IdentityQueryOutcome::NoData},
        {"get-feature fails", 0, Fault::GetFeatureFails, 1, {10}, false,
         IdentityQueryOutcome::Failed},
        {"set-feature fails", 0, Fault::Unplugged, 0, {}, false, IdentityQueryOutcome::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(Plugged(true, true));
        DeviceLink& link = *rig.link;
        link.RescanDevices();
        rig.clock.ClearSleeps();
        rig.mouse.AnswerLate(c.lateAnswers);
        rig.backend.FailGetFeature = c.fault == Fault::GetFeatureFails;
        if (c.fault == Fault::Unplugged)
            rig.mouse.Unplug(SimLink::Cable);
        link.SequenceNumber = 255;
        // Built per case after the rescan, with the same fake clock and UI queue, so its sleeps
        // and posted work are seen here.
        ReportWriter writer(link, rig.clock, rig.ui.Poster());

        std::optional<IdentityQueryOutcome> outcome;
        link.QueryDeviceInfo(writer, [&](IdentityQueryOutcome o) { outcome = o; });
        // The UI thread's side: run what the writer hands over until the exchange is over.
        for (int turn = 0; turn < 4 && !outcome; ++turn) {
            ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::milliseconds(WaitLimitMs)));
            rig.ui.RunAll();
        }
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, c.outcome);

        auto log = rig.mouse.Log();
        ASSERT_EQ(log.size(), c.queriesSent);
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].path, "sim:cable/feature");
            EXPECT_EQ(log[i].report[2], IdentityQueryCommand);
            EXPECT_EQ(log[i].report[4], uint8_t(255 + i));
        }
        EXPECT_EQ(rig.clock.Sleeps(), c.sleeps);
        ASSERT_EQ(rig.replies.size(), c.decoded ? 1u : 0u);
        if (c.decoded) {
            SimReport expected = rig.mouse.IdentityReply();
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rig.replies[0].begin()));
        }
    }
}

TEST(DeviceLinkQuery, ThroughTheWriterWithoutAHandleNothingIsQueued)
{
    Rig rig(Plugged(false, false));
    rig.link->RescanDevices();
    ReportWriter writer(*rig.link, rig.clock, rig.ui.Poster());
    std::optional<IdentityQueryOutcome> outcome;
    rig.link->QueryDeviceInfo(writer, [&](IdentityQueryOutcome o) { outcome = o; });
    // Holding the outcome until RunAll shows it is delivered through the UI queue even when there
    // is nothing to send.
    EXPECT_FALSE(outcome.has_value()); // told on the UI thread's turn, never from inside the call
    rig.ui.RunAll();
    EXPECT_EQ(outcome, IdentityQueryOutcome::NoHandle);
    EXPECT_EQ(writer.Pending(), 0u);
    // The query report is built, advancing the number, before the missing handle is noticed.
    EXPECT_EQ(rig.link->SequenceNumber, 1); // built all the same, as without the writer
    EXPECT_TRUE(rig.clock.Sleeps().empty());
}

TEST(DeviceLinkQuery, NothingHappensWithoutAHandle)
{
    Rig rig(Plugged(false, false));
    rig.link->RescanDevices();
    // Without a handle the query neither sleeps nor decodes anything, as the checks below show.
    EXPECT_EQ(rig.link->QueryDeviceInfo(), IdentityQueryOutcome::NoHandle);
    EXPECT_TRUE(rig.clock.Sleeps().empty());
    EXPECT_TRUE(rig.replies.empty());
}

TEST(DeviceLinkReader, HandsChangeReportsToTheUiThreadInOrder)
{
    Rig rig(Plugged(true, false));
    DeviceLink& link = *rig.link;
    link.RescanDevices();
    ASSERT_TRUE(rig.ReaderReading(link.CableLink));

    // Input reports that announce no change are passed over.
    SimReport other{};
    other[0] = InputReportId;
    other[1] = 7;
    // Right kind but report id 4: also passed over.
    SimReport otherId{};
    otherId[0] = 4;
    otherId[1] = MouseChangeReportKind;
    ASSERT_TRUE(rig.mouse.QueueInputReport(SimLink::Cable, other));
    ASSERT_TRUE(rig.mouse.QueueInputReport(SimLink::Cable, otherId));
    for (uint8_t level = 1; level <= 3; ++level)
        ASSERT_TRUE(rig.mouse.PressDpiButton(level, 8));
    // Exactly three posts, one for each button press, shows the two other reports posted nothing.
    ASSERT_TRUE(rig.ui.WaitForPosted(3));
    EXPECT_EQ(rig.ui.Posted(), 3u);
    EXPECT_TRUE(rig.changes.empty()) << "the handler must not run on the reader";

    rig.ui.RunAll();
    ASSERT_EQ(rig.changes.size(), 3u);
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.changes[i][0], InputReportId);
        EXPECT_EQ(rig.changes[i][1], MouseChangeReportKind);
        EXPECT_EQ(rig.changes[i][3], 8);
        // The level pressed is at byte 4 and the second argument, 8, at byte 3, in press order.
        EXPECT_EQ(rig.changes[i][4], i + 1);
        // Every handler ran on the test thread, which is the one that drained the queue.
        EXPECT_EQ(rig.changeThreads[i], std::this_thread::get_id());
    }
}

TEST(DeviceLinkReader, DestroyingTheLinkStopsBlockedReaders)
{
    Rig rig(Plugged(true, true));
    rig.link->RescanDevices();
    ASSERT_TRUE(rig.ReaderReading(rig.link->CableLink));
    ASSERT_TRUE(rig.ReaderReading(rig.link->ReceiverLink));
    // Destroying the link while both readers are blocked must end them and close their handles. A
    // remaining live handle would show as a nonzero count.
    rig.link.reset();
    EXPECT_EQ(rig.backend.AllLiveHandles(), 0);
}

} // namespace
