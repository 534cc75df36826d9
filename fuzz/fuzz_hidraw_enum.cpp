// SPDX-License-Identifier: GPL-2.0-or-later
// The hidraw enumeration on what sysfs may hold for a device: the hid device's uevent text, its
// report descriptor and the USB device's id files, each taken from the input (parts split at
// NUL bytes). No crash, no read outside a file, and every interface named as it should be.

#include "platform/fake_hidraw_tree.h"
#include "platform/base/hidraw_enum.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t count)
{
    std::vector<std::string> parts(count);
    size_t k = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && k + 1 < count)
            ++k;
        else
            parts[k] += static_cast<char>(data[i]);
    }
    return parts;
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexmo;
    // One tree for the whole run: a node below a USB device, whose files each input rewrites.
    static test::FakeHidrawTree tree;
    static const bool made = [] {
        test::FakeHidrawTree::Node node;
        node.number = 0;
        node.descriptor = std::vector<uint8_t>{};
        node.usb = test::FakeHidrawTree::Usb{0x248A, 0x5B2E, 0x0100};
        node.devNode = true;
        tree.Add(node);
        return true;
    }();
    (void)made;
    const auto usb = tree.Root() / "sys" / "devices" / "pci0000:00" / "usb1" / "1-0";
    const auto hid = usb / "1-0:1.0" / "0003:0000:0000.0";
    const auto parts = Parts(data, size, 5);
    Write(hid / "uevent", parts[0]);
    Write(hid / "report_descriptor", parts[1]);
    Write(usb / "idVendor", parts[2]);
    Write(usb / "idProduct", parts[3]);
    Write(usb / "bcdDevice", parts[4]);

    const std::string node = tree.Dev("hidraw0");
    for (const HidrawInterface& i : EnumerateHidraw(tree.Roots())) {
        if (i.NodePath != node || i.Node != 0 || i.Path != node + "#" + std::to_string(i.Collection))
            std::abort();
        if (!i.UsesReportIds && !i.InputReportIds.empty() && i.InputReportIds != std::vector<uint8_t>{0})
            std::abort();
    }
    return 0;
}
