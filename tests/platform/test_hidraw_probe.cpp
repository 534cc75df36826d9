// SPDX-License-Identifier: GPL-2.0-or-later
// The device link's probe on the hidraw backend over a fake sysfs and /dev: which nodes it opens,
// and what it makes of the mouse's nodes that the user may not open.

#include "device/device_link.h"
#include "instant_clock.h"
#include "platform/base/hidraw_backend.h"
#include "platform/fake_hidraw_tree.h"
#include "platform/sample_descriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vexmo;
using namespace vexmo::test_descriptors;
using vexmo::test::FakeHidrawTree;

namespace {

// Collections of the mouse's vendor interface taken apart: notifications only, commands only.
const Bytes kNotificationsOnly = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x05, 0x09, 0x01, 0x15, 0x00, 0x26,
    0xFF, 0x00, 0x75, 0x08, 0x95, 0x20, 0x81, 0x02, 0xC0,
};
const Bytes kCommandsOnly = {
    0x06, 0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x0C, 0x09, 0x02, 0x15, 0x00, 0x26,
    0xFF, 0x00, 0x75, 0x08, 0x95, 0x20, 0xB1, 0x02, 0xC0,
};

// A keyboard, another vendor's device, and the mouse on its cable (hidraw5: pointer,
// notification and command collections), each with a node in /dev.
void Populate(FakeHidrawTree& tree)
{
    tree.Add({1, "HID_ID=0003:0000046D:0000C31C\n", kBootKeyboard,
              FakeHidrawTree::Usb{0x046D, 0xC31C, 0x4900}, true});
    tree.Add({5, "HID_ID=0003:0000248A:00005B2E\n",
              Concat({&kNodeMouse, &kNotificationsOnly, &kCommandsOnly}),
              FakeHidrawTree::Usb{0x248A, 0x5B2E, 0x0102}, true});
    tree.Add({7, "HID_ID=0003:00000483:00005750\n", kVendorCommands,
              FakeHidrawTree::Usb{0x0483, 0x5750, 0x0200}, true});
}

// Runs `check` as a user whom the node permissions apply to (root passes them by) and gives
// its exit code.
template <class Check> int RunUnprivileged(Check check)
{
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(HidrawProbe, ListsSysfsIdsAndOpensOnlyTheMousesNode)
{
    FakeHidrawTree tree;
    Populate(tree);
    HidrawBackend backend(tree.Roots());

    const std::vector<HidListedInterface> listed = backend.ListInterfaces();
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0].Path, tree.Dev("hidraw1#0"));
    ASSERT_TRUE(listed[0].Ids);
    EXPECT_EQ(listed[0].Ids->VendorID, 0x046D);
    EXPECT_EQ(listed[3].Path, tree.Dev("hidraw5#2"));
    ASSERT_TRUE(listed[3].Ids);
    EXPECT_EQ(listed[3].Ids->ProductID, 0x5B2E);
    std::vector<std::string> paths;
    for (const auto& entry : listed)
        paths.push_back(entry.Path);
    EXPECT_EQ(paths, backend.EnumerateInterfaces()) << "same list, same order";

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (tree.Root() / "dev").c_str(), IN_OPEN), 0);
    test::InstantClock clock;
    {
        DeviceLink link(backend, clock, [](std::function<void()>) {});
        link.RescanDevices();
        EXPECT_EQ(link.Connected, 1);
        EXPECT_EQ(link.CableLink.FeaturePath, tree.Dev("hidraw5#2"));
        EXPECT_EQ(link.CableLink.FeatureIndex, 3) << "member indexes count every interface";
        EXPECT_NE(link.CableLink.FeatureHandle, nullptr);
    }

    std::set<std::string> opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0)
                opened.insert(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    EXPECT_EQ(opened, std::set<std::string>{"hidraw5"});
}

TEST(HidrawProbe, TheMousesNodeThatMayNotBeOpenedIsReportedAsSuch)
{
    FakeHidrawTree tree;
    Populate(tree);
    namespace fs = std::filesystem;
    // Everything readable as on a real system, but the nodes are root's alone.
    fs::permissions(tree.Root(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    for (const char* node : {"hidraw1", "hidraw5", "hidraw7"})
        fs::permissions(tree.Root() / "dev" / node, fs::perms::owner_read | fs::perms::owner_write);

    const int result = RunUnprivileged([&] {
        HidrawBackend backend(tree.Roots());
        HidOpenError error = HidOpenError::None;
        if (backend.Open(tree.Dev("hidraw5#2"), &error) || error != HidOpenError::AccessDenied)
            return 1;
        if (backend.Open(tree.Dev("hidraw9#0"), &error) || error != HidOpenError::Failed)
            return 2;
        test::InstantClock clock;
        DeviceLink link(backend, clock, [](std::function<void()>) {});
        link.RescanDevices();
        if (link.Connected != 0)
            return 3;
        if (link.CableLink.AccessDenied != 1 || link.ReceiverLink.AccessDenied != 0 ||
            !link.MouseAccessDenied())
            return 4;
        return 0;
    });
    EXPECT_EQ(result, 0);

    // Once the user may open the node, the mouse is found and nothing is refused.
    fs::permissions(tree.Root() / "dev" / "hidraw5", fs::perms::all);
    EXPECT_EQ(RunUnprivileged([&] {
                  HidrawBackend backend(tree.Roots());
                  test::InstantClock clock;
                  DeviceLink link(backend, clock, [](std::function<void()>) {});
                  link.RescanDevices();
                  return link.Connected == 1 && !link.MouseAccessDenied() ? 0 : 1;
              }),
              0);
}
