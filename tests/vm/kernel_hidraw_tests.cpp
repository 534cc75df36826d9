// SPDX-License-Identifier: GPL-2.0-or-later
// The hidraw backend and the device link against the kernel's own hid, hidraw and uhid drivers.
// Runs inside the test VM only (tests/vm/run), as root, with /sys and a devtmpfs /dev: every
// device here is made through /dev/uhid and its sysfs entries and hidraw node are the kernel's.
//
// The kernel gives a uhid device no USB parent, so what the backend reads from the USB device
// (the version number) is 0 here, and the udev rule's USB attributes cannot be met.

#include "uhid_mouse.h"

#include "device/device_link.h"
#include "device/identity_reply.h"
#include "platform/base/hid_report_descriptor.h"
#include "platform/base/hidraw_backend.h"
#include "platform/base/hidraw_enum.h"
#include "platform/base/system_clock.h"
#include "platform/sample_descriptors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>

using namespace vexmo;
using namespace vexmo::vmtest;
using namespace vexmo::test_descriptors;

namespace {

constexpr int kNodeWaitMs = 5000;
constexpr auto kPromptly = std::chrono::seconds(3);

struct Made {
    std::unique_ptr<UhidMouse> device;
    std::string node; // "/dev/hidrawN"; empty when the kernel made none
};

Made Make(const UhidIdentity& identity, UhidOptions options = {}, bool expectNode = true)
{
    Made made;
    std::string error;
    made.device = UhidMouse::Create(identity, std::move(options), error);
    EXPECT_TRUE(made.device) << error;
    if (!made.device)
        return made;
    const auto node = made.device->WaitForNode(expectNode ? kNodeWaitMs : 1500);
    EXPECT_EQ(node.has_value(), expectNode) << identity.name;
    made.node = node.value_or("");
    return made;
}

Made MakeMouse(SimLink link, UhidOptions options = {})
{
    return Make(UhidMouse::MouseIdentity(link), std::move(options));
}

UhidIdentity Decoy(const char* name, uint16_t vendor, uint16_t product, const Bytes& descriptor)
{
    return {name, vendor, product, 0x0100, descriptor};
}

// Waits until the kernel has taken a removed device's node away.
bool NodeGone(const std::string& node)
{
    const std::string sysfs = "/sys/class/hidraw/" + std::filesystem::path(node).filename().string();
    for (int i = 0; i < 250; ++i) {
        if (!std::filesystem::exists(sysfs))
            return true;
        ::usleep(20 * 1000);
    }
    return false;
}

unsigned NodeNumber(const std::string& node)
{
    return static_cast<unsigned>(std::stoul(node.substr(node.find("hidraw") + 6)));
}

std::vector<HidrawInterface> InterfacesOf(const std::string& node)
{
    std::vector<HidrawInterface> out;
    for (HidrawInterface& i : EnumerateHidraw({}))
        if (i.NodePath == node)
            out.push_back(std::move(i));
    return out;
}

// A device link on the real backend and clock; handlers run on the thread that posts them.
struct LinkRig {
    HidrawBackend backend;
    SystemClock clock;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Report> changes;
    std::optional<Report> identity;
    DeviceLink link{backend, clock, [this](std::function<void()> f) {
                        std::lock_guard lock(mutex);
                        f();
                        changed.notify_all();
                    }};

    LinkRig()
    {
        link.Hooks.MouseChangeReport = [this](const Report& r) { changes.push_back(r); };
        link.Hooks.DecodeIdentityReply = [this](const Report& r) { identity = r; };
    }

    bool WaitForChanges(size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kPromptly, [&] { return changes.size() >= count; });
    }
};

} // namespace

TEST(KernelHidraw, EnumerationListsEveryCollectionOfEveryNode)
{
    Made keyboard = Make(Decoy("Keyboard", 0x046D, 0xC31C, kBootKeyboard));
    Made vendor = Make(Decoy("Other vendor", 0x0483, 0x5750, kVendorCommands));
    Made cable = MakeMouse(SimLink::Cable);
    Made receiver = MakeMouse(SimLink::Receiver);
    UhidIdentity cut = UhidMouse::MouseIdentity(SimLink::Cable);
    cut.descriptor.resize(cut.descriptor.size() - 10); // inside the last collection
    Made refused = Make(cut, {}, false);

    const std::vector<HidrawInterface> all = EnumerateHidraw({});
    // Node order, then collection order, whatever order the devices came in.
    for (size_t i = 1; i < all.size(); ++i) {
        const bool ordered = all[i - 1].Node < all[i].Node ||
                             (all[i - 1].Node == all[i].Node && all[i - 1].Collection < all[i].Collection);
        EXPECT_TRUE(ordered) << all[i - 1].Path << " before " << all[i].Path;
    }

    struct Expected {
        const Made* made;
        uint16_t vendor, product;
        Bytes descriptor;
    };
    const Expected expected[] = {
        {&keyboard, 0x046D, 0xC31C, kBootKeyboard},
        {&vendor, 0x0483, 0x5750, kVendorCommands},
        {&cable, 0x248A, 0x5B2E, MouseNode()},
        {&receiver, 0x248A, 0x5B2F, MouseNode()},
    };
    size_t listed = 0;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.made->node);
        const HidReportDescriptor parsed = ParseHidReportDescriptor(e.descriptor.data(), e.descriptor.size());
        const std::vector<HidrawInterface> own = InterfacesOf(e.made->node);
        ASSERT_EQ(own.size(), parsed.Collections.size());
        listed += own.size();
        for (size_t k = 0; k < own.size(); ++k) {
            const HidrawInterface& i = own[k];
            const HidTopLevelCollection& c = parsed.Collections[k];
            EXPECT_EQ(i.Path, e.made->node + "#" + std::to_string(k));
            EXPECT_EQ(i.Collection, k);
            EXPECT_EQ(i.Attributes.VendorID, e.vendor);
            EXPECT_EQ(i.Attributes.ProductID, e.product);
            EXPECT_EQ(i.Attributes.VersionNumber, 0) << "a uhid device has no USB parent";
            EXPECT_EQ(i.Caps.UsagePage, c.UsagePage);
            EXPECT_EQ(i.Caps.Usage, c.Usage);
            EXPECT_EQ(i.Caps.InputReportByteLength, c.InputReportByteLength);
            EXPECT_EQ(i.Caps.OutputReportByteLength, c.OutputReportByteLength);
            EXPECT_EQ(i.Caps.FeatureReportByteLength, c.FeatureReportByteLength);
            EXPECT_EQ(i.UsesReportIds, parsed.UsesReportIds);
            EXPECT_EQ(i.InputReportIds, c.InputReportIds);
        }
    }
    // The refused descriptor has a hid device in sysfs but no node, so nothing is listed for it.
    EXPECT_EQ(all.size(), listed);

    // The device link picks the mouse's two collections on each node out of all of them.
    LinkRig rig;
    rig.link.RescanDevices();
    EXPECT_EQ(rig.link.Connected, 1);
    EXPECT_EQ(rig.link.CableLink.FeaturePath, cable.node + "#2");
    EXPECT_EQ(rig.link.CableLink.InputPath(), cable.node + "#3");
    EXPECT_EQ(rig.link.ReceiverLink.FeaturePath, receiver.node + "#2");
    EXPECT_EQ(rig.link.ReceiverLink.InputPath(), receiver.node + "#3");
    EXPECT_TRUE(rig.link.CableLink.FeatureHandle);
    EXPECT_TRUE(rig.link.ReceiverLink.FeatureHandle);
    EXPECT_EQ(rig.link.PreferredHandle(), rig.link.CableLink.FeatureHandle.get());
}

TEST(KernelHidraw, FeatureReportsRoundTripToThePreferredLink)
{
    Made cable = MakeMouse(SimLink::Cable);
    Made receiver = MakeMouse(SimLink::Receiver);
    LinkRig rig;
    rig.link.RescanDevices();
    ASSERT_TRUE(rig.link.CableLink.FeatureHandle);

    rig.link.QueryDeviceInfo();
    ASSERT_TRUE(rig.identity);
    const auto status = ParseIdentityReply(*rig.identity);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->MarkFound);
    EXPECT_EQ(status->SensorCode, 0x12);
    EXPECT_EQ(status->BatteryPercent, 100);

    const uint8_t interval[] = {1};
    rig.link.BuildCommandReport(0x07, 0x01, interval);
    const Bytes sent(rig.link.ReportBuffer.begin(), rig.link.ReportBuffer.begin() + ReportLength);
    rig.link.SendAndWait();

    const std::vector<FeatureWrite> writes = cable.device->Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].report[2], IdentityQueryCommand);
    EXPECT_EQ(writes[0].report.size(), size_t(ReportLength));
    EXPECT_EQ(writes[1].report, sent);
    EXPECT_TRUE(receiver.device->Writes().empty());

    // With the cable gone, commands go to the receiver.
    cable.device->Remove();
    ASSERT_TRUE(NodeGone(cable.node));
    rig.link.RescanDevices();
    ASSERT_EQ(rig.link.PreferredHandle(), rig.link.ReceiverLink.FeatureHandle.get());
    rig.link.SendAndWait();
    ASSERT_EQ(receiver.device->Writes().size(), 1u);
    EXPECT_EQ(receiver.device->Writes()[0].report[2], 0x07);
}

TEST(KernelHidraw, InputReportsReachTheirCollectionAndRemovalEndsABlockedRead)
{
    Made cable = MakeMouse(SimLink::Cable);
    HidrawBackend backend;
    std::unique_ptr<HidDevice> notification = backend.Open(cable.node + "#3");
    std::unique_ptr<HidDevice> command = backend.Open(cable.node + "#2");
    ASSERT_TRUE(notification);
    ASSERT_TRUE(command);

    // The pointer report that comes first belongs to collection 0 and is passed over.
    ASSERT_TRUE(cable.device->PressDpiButton(4));
    auto first = std::async(std::launch::async, [&] {
        Report r{};
        return notification->Read(r.data(), r.size()) ? std::optional<Report>(r) : std::nullopt;
    });
    ASSERT_EQ(first.wait_for(kPromptly), std::future_status::ready);
    const std::optional<Report> got = first.get();
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)[0], 5);
    EXPECT_EQ((*got)[1], 6);
    EXPECT_EQ((*got)[4], 4);

    // Unplugged while a read waits: the read fails, and so does everything else on the handles.
    auto blocked = std::async(std::launch::async, [&] {
        Report r{};
        return notification->Read(r.data(), r.size());
    });
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    cable.device->Remove();
    ASSERT_EQ(blocked.wait_for(kPromptly), std::future_status::ready);
    EXPECT_FALSE(blocked.get());
    Report query{0x0C, 0x01, IdentityQueryCommand};
    EXPECT_FALSE(command->SetFeature(query.data(), query.size()));
    EXPECT_FALSE(command->GetFeature(query.data(), query.size()));
}

TEST(KernelHidraw, TheLinksReaderHandsOnTheMousesChangesAndEndsOnRemoval)
{
    Made cable = MakeMouse(SimLink::Cable);
    LinkRig rig;
    rig.link.RescanDevices();
    ASSERT_TRUE(rig.link.ReaderRunning(rig.link.CableLink));
    // The reader may open its handle a moment after the rescan; a report sent before that
    // would never reach it, so press until one arrives.
    bool arrived = false;
    for (int attempt = 0; attempt < 10 && !arrived; ++attempt) {
        ASSERT_TRUE(cable.device->PressDpiButton(2));
        arrived = rig.WaitForChanges(1);
    }
    ASSERT_TRUE(arrived);
    {
        std::lock_guard lock(rig.mutex);
        EXPECT_EQ(rig.changes[0][0], 5);
        EXPECT_EQ(rig.changes[0][4], 2);
    }

    cable.device->Remove();
    for (int i = 0; i < 150 && rig.link.ReaderRunning(rig.link.CableLink); ++i)
        ::usleep(20 * 1000);
    EXPECT_FALSE(rig.link.ReaderRunning(rig.link.CableLink));
    EXPECT_TRUE(rig.link.CableLink.InputPath().empty());
    rig.link.RescanDevices();
    EXPECT_EQ(rig.link.Connected, 0);
    EXPECT_FALSE(rig.link.CableLink.FeatureHandle);
}

TEST(KernelHidraw, ANodeNumberTakenOverByAnotherDeviceIsNotTheMouse)
{
    Made cable = MakeMouse(SimLink::Cable);
    const unsigned number = NodeNumber(cable.node);
    LinkRig rig;
    rig.link.RescanDevices();
    ASSERT_EQ(rig.link.CableLink.FeaturePath, cable.node + "#2");
    HidDevice* const before = rig.link.CableLink.FeatureHandle.get();
    ASSERT_TRUE(before);

    cable.device->Remove();
    ASSERT_TRUE(NodeGone(cable.node));
    uint8_t query[ReportLength] = {0x0C, 0x01, IdentityQueryCommand};
    EXPECT_FALSE(before->SetFeature(query, sizeof query)) << "the old handle is of the removed device";
    // The kernel frees the number once the last handle of the removed node is closed (its sysfs
    // entry goes before that), then hands out the lowest free one: another device with as many
    // collections now sits at the node and at the list positions the link remembered.
    rig.link.CableLink.FeatureHandle.reset();
    for (int i = 0; i < 150 && rig.link.ReaderRunning(rig.link.CableLink); ++i)
        ::usleep(20 * 1000);
    ASSERT_FALSE(rig.link.ReaderRunning(rig.link.CableLink));
    Made other = Make(Decoy("Other gaming mouse", 0x1532, 0x0084, GamingMouseNode()));
    ASSERT_EQ(NodeNumber(other.node), number);

    const auto found = FindHidrawInterface({}, cable.node + "#2");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Attributes.VendorID, 0x1532);

    rig.link.OpenFeatureInterface(rig.link.CableLink);
    EXPECT_FALSE(rig.link.CableLink.FeatureHandle);
    rig.link.RescanDevices();
    EXPECT_EQ(rig.link.Connected, 0);
    EXPECT_TRUE(other.device->Writes().empty());

    // The mouse comes back under the next free number and is found there.
    Made again = MakeMouse(SimLink::Cable);
    EXPECT_NE(NodeNumber(again.node), number);
    rig.link.RescanDevices();
    EXPECT_EQ(rig.link.Connected, 1);
    EXPECT_EQ(rig.link.CableLink.FeaturePath, again.node + "#2");
}

TEST(KernelHidraw, DescriptorsTheKernelRefusesOrTheLinkCannotDrive)
{
    UhidIdentity cut = UhidMouse::MouseIdentity(SimLink::Cable);
    cut.descriptor.resize(cut.descriptor.size() / 2);
    Made refused = Make(cut, {}, false);

    UhidIdentity shortCommand = UhidMouse::MouseIdentity(SimLink::Receiver);
    shortCommand.descriptor = Concat({&kMousePointer, &kMouseKeyboard, &kVendorCommands});
    Made odd = Make(shortCommand);
    ASSERT_EQ(InterfacesOf(odd.node).size(), 3u);

    LinkRig rig;
    rig.link.RescanDevices();
    EXPECT_EQ(rig.link.Connected, 0);
    EXPECT_EQ(rig.link.ReceiverLink.FeaturePresent, 0);
    EXPECT_TRUE(odd.device->Writes().empty());
}
