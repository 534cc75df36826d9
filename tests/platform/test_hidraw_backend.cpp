// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/hidraw_backend.h"
#include "platform/fake_hidraw_tree.h"
#include "platform/sample_descriptors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

using namespace vexmo;
using namespace vexmo::test_descriptors;
using vexmo::test::FakeHidrawTree;

namespace {

// A socket pair keeps report boundaries the way a hidraw node does; the device gets one end,
// the test plays the kernel on the other.
struct FakeNode {
    // The device under test, built on one end of the socket pair. It stays null if socketpair
    // fails, which each test asserts against.
    std::unique_ptr<HidDevice> device;
    // The test's end of the pair, or -1 when none was made; the destructor closes only this end,
    // since fds[0] went to MakeHidrawDevice.
    int peer = -1;

    // The arguments fill the HidrawInterface the device is made from: whether it numbers reports,
    // which input IDs it accepts, and the length a read report is padded to.
    FakeNode(bool usesIds, Bytes inputIds, uint16_t inputLength)
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
            return;
        HidrawInterface info;
        info.UsesReportIds = usesIds;
        info.InputReportIds = std::move(inputIds);
        info.Caps.InputReportByteLength = inputLength;
        device = MakeHidrawDevice(fds[0], info);
        peer = fds[1];
    }
    ~FakeNode()
    {
        if (peer >= 0)
            ::close(peer);
    }
    // One send is one report. ASSERT_EQ here returns only from Send, so a failed send is recorded
    // but the test goes on.
    void Send(const Bytes& report) const
    {
        ASSERT_EQ(::send(peer, report.data(), report.size(), 0),
                  static_cast<ssize_t>(report.size()));
    }
};

// Builds a report of size bytes that starts with head and is filled with 0xEE, so zeros added by
// the reader can be told apart from report content.
Bytes Report(std::initializer_list<uint8_t> head, size_t size)
{
    Bytes r(head);
    r.resize(size, 0xEE);
    return r;
}

} // namespace

TEST(HidrawBackend, OpensCollectionsOfTheFakeTree)
{
    FakeHidrawTree tree;
    tree.Add({2, "HID_ID=0003:00001532:00000084\n", GamingMouseNode(),
              FakeHidrawTree::Usb{0x1532, 0x0084, 0x0102}, true});
    tree.Add({5, "HID_ID=0003:0000248A:00005B2F\n", MouseNode(),
              FakeHidrawTree::Usb{0x248A, 0x5B2F, 0x0200}, false});
    HidrawBackend backend(tree.Roots());

    const std::vector<std::string> paths = backend.EnumerateInterfaces();
    // hidraw2 and hidraw5 have four collections each, which gives eight paths: hidraw2#0 to #3,
    // then hidraw5#0 to #3.
    ASSERT_EQ(paths.size(), 8u);
    EXPECT_EQ(paths[3], tree.Dev("hidraw2#3"));
    EXPECT_EQ(paths[4], tree.Dev("hidraw5#0"));
    EXPECT_EQ(paths[7], tree.Dev("hidraw5#3"));

    // The plain file in place of the node answers no ioctl: ids come from sysfs.
    const auto device = backend.Open(paths[3]);
    ASSERT_TRUE(device);
    HidAttributes attributes;
    ASSERT_TRUE(device->GetAttributes(attributes));
    // The version matches the Usb entry given to tree.Add for hidraw2.
    EXPECT_EQ(attributes.VendorID, 0x1532);
    EXPECT_EQ(attributes.ProductID, 0x0084);
    EXPECT_EQ(attributes.VersionNumber, 0x0102);
    HidCaps caps;
    ASSERT_TRUE(device->GetCaps(caps));
    // These are the gaming node's last collection: page 0xFF00, with 33-byte input and feature
    // reports and a 9-byte output report.
    EXPECT_EQ(caps.UsagePage, 0xFF00);
    EXPECT_EQ(caps.InputReportByteLength, 33);
    EXPECT_EQ(caps.OutputReportByteLength, 9);
    EXPECT_EQ(caps.FeatureReportByteLength, 33);

    // Failures are reported, never taken for success.
    uint8_t report[33] = {0x0C};
    EXPECT_FALSE(device->SetFeature(report, sizeof report));
    EXPECT_FALSE(device->GetFeature(report, sizeof report));
    // A zero length and a 16384-byte buffer must fail too.
    EXPECT_FALSE(device->SetFeature(report, 0));
    std::vector<uint8_t> huge(1u << 14, 0x0C);
    EXPECT_FALSE(device->SetFeature(huge.data(), huge.size()));

    EXPECT_FALSE(backend.Open(paths[4]));              // no /dev node
    EXPECT_FALSE(backend.Open(tree.Dev("hidraw2#4"))); // no such collection
    EXPECT_FALSE(backend.Open(tree.Dev("hidraw2")));
    EXPECT_FALSE(backend.Open("/etc/passwd#0"));
}

TEST(HidrawBackend, ReadKeepsToTheCollectionsReportsAndPadsShortOnes)
{
    // The device accepts only input report 5, and its reads are 33 bytes.
    FakeNode node(true, {5}, 33);
    ASSERT_TRUE(node.device);
    node.Send(Report({1, 0x01, 0x10}, 8)); // the mouse collection's report
    node.Send(Report({5, 6, 1, 2}, 4));    // short
    node.Send(Report({3, 0xE9, 0x00}, 3)); // consumer control
    node.Send(Report({5, 6, 3}, 33));

    uint8_t data[33];
    // Reports 1 and 3 are passed over. The 4-byte report 5 comes back with zeros after its four
    // bytes, up to byte 32.
    ASSERT_TRUE(node.device->Read(data, sizeof data));
    EXPECT_EQ(Bytes(data, data + 5), (Bytes{5, 6, 1, 2, 0}));
    EXPECT_EQ(data[32], 0);
    ASSERT_TRUE(node.device->Read(data, sizeof data));
    EXPECT_EQ(Bytes(data, data + 33), Report({5, 6, 3}, 33));

    // A buffer shorter than the report gets its head; the report ID is still checked.
    node.Send(Report({1}, 8));
    node.Send(Report({5, 7, 9}, 33));
    uint8_t small[2];
    // Report 1 is skipped; of the 33-byte report 5, only the first two bytes fit.
    ASSERT_TRUE(node.device->Read(small, sizeof small));
    EXPECT_EQ(Bytes(small, small + 2), (Bytes{5, 7}));
}

TEST(HidrawBackend, ReadOfAnUnnumberedDeviceStartsWithIdZero)
{
    // The device is unnumbered: its only ID is 0 and its reads are 4 bytes.
    FakeNode node(false, {0}, 4);
    ASSERT_TRUE(node.device);
    node.Send({0x01, 0xFF, 0x02});
    node.Send({0x02, 0x03, 0x04});
    uint8_t data[4];
    // Read puts a 0 ID byte before the report, so the 3-byte report fills all 4 bytes; its first
    // byte is delivered as data, not checked as an ID.
    ASSERT_TRUE(node.device->Read(data, sizeof data));
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{0, 0x01, 0xFF, 0x02}));
    // With a length of 2, only the ID byte and the first data byte are kept.
    ASSERT_TRUE(node.device->Read(data, 2));
    EXPECT_EQ(Bytes(data, data + 2), (Bytes{0, 0x02}));
}

TEST(HidrawBackend, ReadEndsOnCancelAndOnHangUp)
{
    {
        FakeNode node(true, {5}, 33);
        ASSERT_TRUE(node.device);
        // The promise signals that the first read has returned, so the cancel below meets the
        // second, blocking read.
        std::promise<void> firstDone;
        auto reader = std::async(std::launch::async, [&] {
            uint8_t data[33];
            const bool first = node.device->Read(data, sizeof data);
            firstDone.set_value();
            const bool second = node.device->Read(data, sizeof data); // blocks until cancelled
            return first && !second;
        });
        node.Send(Report({5, 6}, 33));
        firstDone.get_future().wait();
        // The pause gives the reader time to enter its second Read before the cancel.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        node.device->CancelRead();
        // Waits at most 5 s for the reader to finish.
        ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_TRUE(reader.get());

        // Cancelled for good, even with a report waiting.
        node.Send(Report({5, 6}, 33));
        uint8_t data[33];
        EXPECT_FALSE(node.device->Read(data, sizeof data));
    }
    {
        FakeNode node(true, {5}, 33);
        ASSERT_TRUE(node.device);
        auto reader = std::async(std::launch::async, [&] {
            uint8_t data[33];
            return node.device->Read(data, sizeof data);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ::shutdown(node.peer, SHUT_RDWR); // the device goes away
        ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // A read on a socket whose peer has shut down reports failure.
        EXPECT_FALSE(reader.get());
    }
}
