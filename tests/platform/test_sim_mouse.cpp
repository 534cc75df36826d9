// SPDX-License-Identifier: GPL-2.0-or-later
#include "instant_clock.h"
#include "sim_backend.h"
#include "sim_mouse.h"

#include <gtest/gtest.h>

#include "sim_test_util.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace vexmo;

namespace {

using simtest::IdentityQuery;

// Paths the probe settled on for one product id; an empty string means no interface of that kind
// was seen.
struct Found {
    std::string featurePath, inputPath;
};

// What the program's probe records for a product id: the input-33 interface first, otherwise
// the feature-33 one.
Found Probe(HidBackend& backend, uint16_t pid)
{
    Found f;
    // Interfaces are walked in enumeration order, so when two qualify the earlier path wins; one
    // that fails to open or to report attributes or caps is skipped rather than ending the probe.
    for (const auto& path : backend.EnumerateInterfaces()) {
        auto dev = backend.Open(path);
        if (!dev)
            continue;
        HidAttributes a;
        HidCaps c;
        if (!dev->GetAttributes(a) || !dev->GetCaps(c))
            continue;
        if (a.VendorID != 0x248A || a.ProductID != pid)
            continue;
        // An interface reporting 33 input bytes counts as input even when it also reports a
        // 33-byte feature length, so the else branch keeps such an interface out of featurePath.
        if (c.InputReportByteLength == 33) {
            if (f.inputPath.empty())
                f.inputPath = path;
        } else if (c.FeatureReportByteLength == 33 && f.featurePath.empty()) {
            f.featurePath = path;
        }
    }
    return f;
}

// Sends the identity query with the given sequence byte, then reads into a buffer filled with 0xFF
// apart from report id 0x0C, so a zero seen afterwards was written by the device and not left
// over.
SimReport AskIdentity(HidDevice& dev, uint8_t seq = 0)
{
    SimReport q = IdentityQuery(seq);
    EXPECT_TRUE(dev.SetFeature(q.data(), q.size()));
    SimReport reply;
    reply.fill(0xFF);
    reply[0] = 0x0C;
    EXPECT_TRUE(dev.GetFeature(reply.data(), reply.size()));
    return reply;
}

} // namespace

TEST(SimMouse, EnumeratesLinksAmongDecoys)
{
    SimOptions o;
    o.cable = true;
    o.receiver = true;
    SimMouse mouse(o);
    SimHidBackend backend(mouse);

    const auto paths = backend.EnumerateInterfaces();
    // Enumerating twice must give the same list, since the probe and the position checks below
    // depend on the order.
    EXPECT_EQ(backend.EnumerateInterfaces(), paths) << "order must be stable";
    // Decoys: a keyboard that cannot be opened, another vendor's 33-byte feature interface.
    EXPECT_EQ(backend.Open("sim:keyboard"), nullptr);
    EXPECT_EQ(backend.Open("sim:cable/keyboard"), nullptr);
    EXPECT_EQ(backend.Open("sim:nothing"), nullptr);
    // This interface opens and has a 33-byte feature length, so only the vendor check in Probe
    // keeps it out of the results.
    auto foreign = backend.Open("sim:other/vendor");
    ASSERT_NE(foreign, nullptr);
    HidCaps fc;
    ASSERT_TRUE(foreign->GetCaps(fc));
    EXPECT_EQ(fc.FeatureReportByteLength, 33);

    // 0x5B2E picks out the cable's interfaces and 0x5B2F the receiver's, as the expected paths
    // show.
    Found cable = Probe(backend, 0x5B2E);
    Found receiver = Probe(backend, 0x5B2F);
    EXPECT_EQ(cable.featurePath, "sim:cable/feature");
    EXPECT_EQ(cable.inputPath, "sim:cable/input");
    EXPECT_EQ(receiver.featurePath, "sim:receiver/feature");
    EXPECT_EQ(receiver.inputPath, "sim:receiver/input");
    // Cable's interfaces come before the receiver's.
    auto pos = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) - paths.begin(); };
    EXPECT_LT(pos("sim:cable/input"), pos("sim:receiver/feature"));

    // Unplugging the cable takes its interfaces out of the list and moves the receiver's up.
    mouse.Unplug(SimLink::Cable);
    const auto after = backend.EnumerateInterfaces();
    EXPECT_EQ(std::count(after.begin(), after.end(), "sim:cable/feature"), 0);
    // A probe over the shrunken list finds no cable feature interface and keeps the empty default.
    EXPECT_EQ(Probe(backend, 0x5B2E).featurePath, "");
    // The receiver's feature interface now sits at a lower index than it did before the unplug.
    EXPECT_LT(std::find(after.begin(), after.end(), "sim:receiver/feature") - after.begin(),
              pos("sim:receiver/feature"));
}

TEST(SimMouse, InputInterfaceCanAlsoReportFeatureLength)
{
    SimOptions o;
    o.inputAlsoFeature = true;
    // With 160 decoys ahead of it, the cable's feature interface lands past index 150 in the list.
    o.extraDecoys = 160;
    SimMouse mouse(o);
    SimHidBackend backend(mouse);
    auto dev = backend.Open("sim:cable/input");
    ASSERT_NE(dev, nullptr);
    HidCaps c;
    ASSERT_TRUE(dev->GetCaps(c));
    EXPECT_EQ(c.InputReportByteLength, 33);
    EXPECT_EQ(c.FeatureReportByteLength, 33);
    auto paths = backend.EnumerateInterfaces();
    EXPECT_GT(std::find(paths.begin(), paths.end(), "sim:cable/feature") - paths.begin(), 150);

    // The option is read live: the handle opened above sees a feature length of 0 on its next
    // GetCaps without being reopened.
    mouse.SetInputAlsoFeature(false);
    ASSERT_TRUE(dev->GetCaps(c));
    EXPECT_EQ(c.FeatureReportByteLength, 0);
}

TEST(SimMouse, AnswersIdentityQueryFromItsState)
{
    SimMouse mouse;
    SimHidBackend backend(mouse);
    auto dev = backend.Open("sim:cable/feature");
    ASSERT_NE(dev, nullptr);

    // Before any query there is no answer.
    SimReport none;
    none.fill(0xFF);
    none[0] = 0x0C;
    ASSERT_TRUE(dev->GetFeature(none.data(), none.size()));
    EXPECT_EQ(none[6], 0);

    // Each setter shows up at a fixed byte of the reply: sensor code at 15, battery at 18,
    // charging at 19 and show bit at 21.
    mouse.SetSensorCode(0x89);
    mouse.SetBattery(42);
    mouse.SetCharging(2);
    mouse.SetShowBit(0);
    SimReport r = AskIdentity(*dev);
    EXPECT_EQ(r[0], 0x0C);
    EXPECT_EQ(r[2], 0x20);
    EXPECT_EQ(r[3], 0x00);
    EXPECT_NE(r[6], 0);
    // Bytes 8 to 11 of the reply hold a fixed four-character string.
    EXPECT_EQ(std::string(r.begin() + 8, r.begin() + 12), "Q7J2");
    EXPECT_EQ(r[15], 0x89);
    EXPECT_EQ(r[18], 42);
    EXPECT_EQ(r[19], 2);
    EXPECT_EQ(r[21], 0);

    mouse.SetShowBit(1);
    mouse.SetBattery(100);
    // A new sequence byte fetches a fresh reply that reflects the changed battery and show bit.
    r = AskIdentity(*dev, 1);
    EXPECT_EQ(r[21], 1);
    EXPECT_EQ(r[18], 100);

    // Only 33-byte reports with report id 0x0C, and only on a feature interface.
    SimReport q = IdentityQuery(2);
    // A 32-byte write is refused even though its report id is right.
    EXPECT_FALSE(dev->SetFeature(q.data(), 32));
    q[0] = 0x05;
    EXPECT_FALSE(dev->SetFeature(q.data(), q.size()));
    auto input = backend.Open("sim:cable/input");
    q[0] = 0x0C;
    EXPECT_FALSE(input->SetFeature(q.data(), q.size()));
    // Only the two accepted identity queries are logged; none of the three refused writes adds an
    // entry.
    EXPECT_EQ(mouse.Log().size(), 2u);
}

TEST(SimMouse, LateAnswersHaveNoData)
{
    SimMouse mouse;
    SimHidBackend backend(mouse);
    auto dev = backend.Open("sim:cable/feature");
    // The next two queries get replies with byte 6 zero while other fields, such as byte 2, are
    // still filled in; the third gets a full answer.
    mouse.AnswerLate(2);
    EXPECT_EQ(AskIdentity(*dev, 0)[6], 0);
    SimReport second = AskIdentity(*dev, 1);
    EXPECT_EQ(second[6], 0);
    EXPECT_EQ(second[2], 0x20);
    EXPECT_NE(AskIdentity(*dev, 2)[6], 0);
}

TEST(SimMouse, LogsEveryFeatureReportWithTimeAndLink)
{
    // Log times are measured from the clock's value when the mouse is made, so two 60 ms advances
    // from 5000 log 60 and 120.
    test::InstantClock clock(5000);
    SimOptions o;
    o.receiver = true;
    o.clock = &clock;
    SimMouse mouse(o);
    SimHidBackend backend(mouse);
    auto cable = backend.Open("sim:cable/feature");
    auto receiver = backend.Open("sim:receiver/feature");

    SimReport dpi{};
    dpi[0] = 0x0C;
    dpi[1] = 0x01;
    dpi[2] = 0x05;
    dpi[5] = 0x01;
    dpi[6] = 18;
    clock.Advance(60);
    // Any accepted 33-byte 0x0C feature report is logged byte for byte, not only identity queries.
    ASSERT_TRUE(cable->SetFeature(dpi.data(), dpi.size()));
    clock.Advance(60);
    SimReport q = IdentityQuery(7);
    ASSERT_TRUE(receiver->SetFeature(q.data(), q.size()));

    auto log = mouse.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].ms, 60u);
    EXPECT_EQ(log[0].link, SimLink::Cable);
    EXPECT_EQ(log[0].report, dpi);
    EXPECT_EQ(log[1].ms, 120u);
    EXPECT_EQ(log[1].link, SimLink::Receiver);
    EXPECT_EQ(log[1].report, q);
    mouse.ClearLog();
    EXPECT_TRUE(mouse.Log().empty());
}

TEST(SimMouse, UnplugEndsBlockedReadAndKillsHandles)
{
    SimMouse mouse;
    SimHidBackend backend(mouse);
    auto input = backend.Open("sim:cable/input");
    auto feature = backend.Open("sim:cable/feature");
    ASSERT_NE(input, nullptr);

    auto reader = std::async(std::launch::async, [&] {
        uint8_t buf[33];
        return input->Read(buf, sizeof buf);
    });
    // Still pending after 50 ms, which shows that Read waits for a report rather than returning at
    // once.
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Taking the serial before the unplug means WaitEvents returns only the events the unplug and
    // the later plug produce.
    const uint64_t serial = mouse.LastEventSerial();
    mouse.Unplug(SimLink::Cable);
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    // A wait of 0 returns the events already past the serial without blocking; the first of them
    // is the removal.
    auto events = mouse.WaitEvents(serial, 0);
    ASSERT_FALSE(events.empty());
    EXPECT_FALSE(events[0].arrival);

    // The old handles stay dead after a replug; a new open works.
    mouse.Plug(SimLink::Cable);
    uint8_t buf[33] = {0x0C};
    HidAttributes a;
    EXPECT_FALSE(input->Read(buf, sizeof buf));
    EXPECT_FALSE(feature->GetAttributes(a));
    EXPECT_FALSE(feature->GetFeature(buf, sizeof buf));
    SimReport q = IdentityQuery(0);
    EXPECT_FALSE(feature->SetFeature(q.data(), q.size()));
    auto fresh = backend.Open("sim:cable/feature");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(AskIdentity(*fresh)[6], 0);
    events = mouse.WaitEvents(serial, 0);
    // The newest event since the serial is the arrival from the replug.
    EXPECT_TRUE(events.back().arrival);
}

TEST(SimMouse, DeliversButtonReportsToReaders)
{
    SimOptions o;
    o.receiver = true;
    SimMouse mouse(o);
    SimHidBackend backend(mouse);

    // Pressed before anyone listens: kept for the first reader.
    ASSERT_TRUE(mouse.PressDpiButton(3, 4));
    auto cable = backend.Open("sim:cable/input");
    uint8_t buf[33] = {};
    ASSERT_TRUE(cable->Read(buf, sizeof buf));
    // Input reports begin 5, 6; PressDpiButton(3, 4) puts the interval 4 at byte 3 and the level 3
    // at byte 4.
    EXPECT_EQ(buf[0], 5);
    EXPECT_EQ(buf[1], 6);
    EXPECT_EQ(buf[3], 4);
    EXPECT_EQ(buf[4], 3);

    // A reader blocked on another thread gets the report; the cable is preferred.
    auto receiver = backend.Open("sim:receiver/input");
    auto got = std::async(std::launch::async, [&] {
        SimReport r{};
        bool ok = cable->Read(r.data(), r.size());
        return std::make_pair(ok, r);
    });
    // The sleep lets the reader block before the press, so the report has to reach a reader
    // already waiting, even though the receiver's input is open as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(mouse.PressRateButton(1, 2));
    ASSERT_EQ(got.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto [ok, r] = got.get();
    EXPECT_TRUE(ok);
    EXPECT_EQ(r[3], 1);
    EXPECT_EQ(r[4], 2);

    // Without the cable the receiver carries it.
    mouse.Unplug(SimLink::Cable);
    ASSERT_TRUE(mouse.PressDpiButton(1, 8));
    // With the cable gone, the same kind of press reaches the receiver's handle.
    ASSERT_TRUE(receiver->Read(buf, sizeof buf));
    EXPECT_EQ(buf[4], 1);
    mouse.Unplug(SimLink::Receiver);
    // With no link plugged, the press has nowhere to go and returns false.
    EXPECT_FALSE(mouse.PressDpiButton(1, 8));
}

TEST(SimMouse, ButtonsStepAsTheFirmwareDoes)
{
    SimMouse mouse;
    auto pressed = [&](bool dpi) {
        // Each press's report is the newest input-log entry; the lambda returns its interval and
        // level.
        EXPECT_TRUE(dpi ? mouse.PressDpiButtonNext() : mouse.PressRateButtonNext());
        const SimReport r = mouse.InputLog().back().report;
        return std::make_pair(int(r[3]), int(r[4])); // interval, level
    };
    using P = std::pair<int, int>;
    // Before the mouse is sent a DPI block: six levels, from level 1; interval 1 ms.
    EXPECT_EQ(pressed(true), P(1, 2));
    // Four more presses take the level from 2 to 6, so the press after them wraps to 1.
    for (int k = 0; k < 4; ++k)
        pressed(true);
    EXPECT_EQ(pressed(true), P(1, 1)); // after level 6 back to 1
    // The rate button steps 8, 4, 2, 1 and keeps the level.
    EXPECT_EQ(pressed(false), P(8, 1));
    EXPECT_EQ(pressed(false), P(4, 1));
    EXPECT_EQ(pressed(false), P(2, 1));
    EXPECT_EQ(pressed(false), P(1, 1));
    // ReportInterval follows the rate button's last step, here 1.
    EXPECT_EQ(mouse.ReportInterval(), 1);

    // With three levels enabled (mask 0x15) and level 3 active, the next press goes to level 1.
    SimReport dpi{};
    dpi[0] = 0x0C;
    dpi[1] = 0x01;
    dpi[2] = 0x05;
    dpi[5] = 0x01;
    dpi[6] = 18;
    dpi[7] = 0x33; // three levels, the third active
    dpi[8] = 0x15;
    SimHidBackend backend(mouse);
    auto feature = backend.Open("sim:cable/feature");
    // Sending the DPI block through the feature handle updates State().dpi, and the buttons then
    // step through its levels instead of the six defaults.
    ASSERT_TRUE(feature->SetFeature(dpi.data(), dpi.size()));
    ASSERT_EQ(mouse.State().dpi->active, 3);
    // From the third of three levels, the next press wraps to level 1 and the one after it reaches
    // 2.
    EXPECT_EQ(pressed(true), P(1, 1));
    EXPECT_EQ(pressed(true), P(1, 2));
    EXPECT_EQ(mouse.State().dpi->active, 2);

    // Every report is in the input log with its link; clear-log empties it.
    EXPECT_EQ(mouse.InputLog().size(), 12u);
    EXPECT_EQ(mouse.InputLog().front().link, SimLink::Cable);
    mouse.ClearLog();
    EXPECT_TRUE(mouse.InputLog().empty());
    mouse.Unplug(SimLink::Cable);
    // With the cable unplugged and no receiver configured, both presses fail and log nothing.
    EXPECT_FALSE(mouse.PressDpiButtonNext());
    EXPECT_FALSE(mouse.PressRateButtonNext());
    EXPECT_TRUE(mouse.InputLog().empty());
}

TEST(SimMouse, CancelReadWakesBlockedReader)
{
    SimMouse mouse;
    SimHidBackend backend(mouse);
    auto input = backend.Open("sim:cable/input");
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buf[33];
        return input->Read(buf, sizeof buf);
    });
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    input->CancelRead();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    mouse.PressDpiButton(1, 1);
    uint8_t buf[33];
    // The cancel stays in force: even with a report waiting from the press, Read fails at once.
    EXPECT_FALSE(input->Read(buf, sizeof buf)) << "cancel lasts";
}
