// SPDX-License-Identifier: GPL-2.0-or-later
// The report descriptor the mouse's nodes carry, against what the simulated mouse presents and
// what the device link can drive. The kernel test (tests/vm) creates its devices with the same
// bytes, so these checks tie the simulated mouse, the unit tests and the real kernel together.

#include "device/device_link.h"
#include "instant_clock.h"
#include "platform/base/hid_report_descriptor.h"
#include "platform/base/hidraw_backend.h"
#include "platform/fake_hidraw_tree.h"
#include "platform/sample_descriptors.h"

#include "sim_mouse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace vexmo;
using namespace vexmo::test_descriptors;
using vexmo::test::FakeHidrawTree;

namespace {

// The collection index K of a path ".../hidrawN#K"; none for an empty path.
std::optional<size_t> CollectionOf(const std::string& path)
{
    const size_t hash = path.rfind('#');
    if (path.empty() || hash == std::string::npos)
        return std::nullopt;
    return std::stoul(path.substr(hash + 1));
}

} // namespace

TEST(MouseDescriptor, HasTheSimulatedMousesCollectionsInItsOrder)
{
    const Bytes node = MouseNode();
    const HidReportDescriptor parsed = ParseHidReportDescriptor(node.data(), node.size());
    ASSERT_TRUE(parsed.UsesReportIds);

    for (SimLink link : {SimLink::Cable, SimLink::Receiver}) {
        SimOptions options;
        options.cable = link == SimLink::Cable;
        options.receiver = link == SimLink::Receiver;
        const SimMouse mouse(options);
        std::vector<SimInterface> own;
        for (const SimInterface& i : mouse.Interfaces()) {
            if (i.link == link)
                own.push_back(i);
        }
        ASSERT_EQ(parsed.Collections.size(), own.size()) << SimLinkName(link);
        for (size_t k = 0; k < own.size(); ++k) {
            SCOPED_TRACE(own[k].path);
            const HidTopLevelCollection& c = parsed.Collections[k];
            EXPECT_EQ(c.UsagePage, own[k].caps.UsagePage);
            EXPECT_EQ(c.Usage, own[k].caps.Usage);
            EXPECT_EQ(c.InputReportByteLength, own[k].caps.InputReportByteLength);
            EXPECT_EQ(c.OutputReportByteLength, own[k].caps.OutputReportByteLength);
            EXPECT_EQ(c.FeatureReportByteLength, own[k].caps.FeatureReportByteLength);
        }
    }
    // Commands go out as feature report 0x0C on one collection, the mouse's own changes come in
    // as input report 5 on another.
    EXPECT_EQ(parsed.Collections[2].FeatureReportIds, (Bytes{0x0C}));
    EXPECT_TRUE(parsed.Collections[2].InputReportIds.empty());
    EXPECT_EQ(parsed.Collections[3].InputReportIds, (Bytes{5}));
    EXPECT_TRUE(parsed.Collections[3].FeatureReportIds.empty());
}

// Which collections of a node with the mouse's ids the device link takes for the command and the
// notification interface. Only the mouse's own layout gives it both; a collection that carries
// input report 5 and feature report 0x0C together is taken for notifications only, so a sample
// like that cannot stand for the mouse.
TEST(MouseDescriptor, OnlyTheMousesLayoutGivesTheLinkBothInterfaces)
{
    struct Case {
        const char* name;
        Bytes descriptor;
        std::optional<size_t> command, notification;
    };
    const Case cases[] = {
        {"the mouse", MouseNode(), 2, 3},
        {"one combined collection", kVendorCommands, std::nullopt, 0},
        {"four collections, the last combined", GamingMouseNode(), std::nullopt, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHidrawTree tree;
        tree.Add({3, "HID_ID=0003:0000248A:00005B2E\n", c.descriptor,
                  FakeHidrawTree::Usb{0x248A, 0x5B2E, 0x0100}, true});
        HidrawBackend backend(tree.Roots());
        test::InstantClock clock;
        DeviceLink link(backend, clock, [](std::function<void()> f) { f(); });
        const size_t count = backend.EnumerateInterfaces().size();
        for (size_t i = 0; i < count; ++i)
            link.ProbeInterface(static_cast<int>(i));

        EXPECT_EQ(link.CableLink.FeaturePresent, c.command ? 1 : 0);
        EXPECT_EQ(CollectionOf(link.CableLink.FeaturePath), c.command);
        EXPECT_EQ(CollectionOf(link.CableLink.InputPath()), c.notification);
        EXPECT_EQ(link.ReceiverLink.FeaturePresent, 0);
    }
}
