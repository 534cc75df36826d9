// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A sysfs + /dev tree in a temporary folder laid out as the kernel does it:
//   sys/class/hidraw/hidrawN -> sys/devices/.../<hid device>/hidraw/hidrawN
//   .../hidraw/hidrawN/device -> ../.. (the hid device: uevent, report_descriptor)
//   the USB device (idVendor, idProduct, bcdDevice) two levels above the hid device.

#include "platform/base/hidraw_enum.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexmo::test {

// Each Add places one hidraw node inside the temporary folder made by the constructor, and Roots
// passes the sys and dev roots to the enumeration code. Copying is deleted so that only one object
// removes the folder.
class FakeHidrawTree {
public:
    struct Usb {
        uint16_t vendor, product, version;
    };
    // The number names hidrawN, uhidN, the USB device 1-N and the hid device's suffix. Two nodes
    // with the same number collide, and creating the second node's links then throws.
    struct Node {
        unsigned number = 0;
        std::string uevent;                             // the hid device's uevent text
        std::optional<std::vector<uint8_t>> descriptor; // none: no report_descriptor file
        std::optional<Usb> usb;                         // none: not below a USB device
        // The device node is an empty regular file, not a character device.
        bool devNode = false; // create <dev>/hidrawN as a plain file
    };

    FakeHidrawTree()
    {
        // mkdtemp replaces the trailing six X's in place, which is why the template is a writable
        // std::string.
        std::string templ = (std::filesystem::temp_directory_path() / "vexmo-hidraw-XXXXXX");
        const char* made = ::mkdtemp(templ.data());
        if (made == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        root_ = made;
        std::filesystem::create_directories(root_ / "sys" / "class" / "hidraw");
        std::filesystem::create_directories(root_ / "dev");
    }
    ~FakeHidrawTree()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(root_, ec);
    }
    FakeHidrawTree(const FakeHidrawTree&) = delete;
    FakeHidrawTree& operator=(const FakeHidrawTree&) = delete;

    HidrawRoots Roots() const { return {(root_ / "sys").string(), (root_ / "dev").string()}; }
    std::string Dev(const std::string& name) const { return (root_ / "dev" / name).string(); }
    std::filesystem::path Root() const { return root_; }

    void Add(const Node& node)
    {
        namespace fs = std::filesystem;
        const std::string n = std::to_string(node.number);
        // Without a USB device, the hid device sits under devices/virtual, so no folder above it
        // holds idVendor.
        fs::path parent = root_ / "sys" / "devices" / "virtual" / ("uhid" + n);
        if (node.usb) {
            const fs::path usbDevice =
                root_ / "sys" / "devices" / "pci0000:00" / "usb1" / ("1-" + n);
            fs::create_directories(usbDevice);
            WriteHex(usbDevice / "idVendor", node.usb->vendor);
            WriteHex(usbDevice / "idProduct", node.usb->product);
            WriteHex(usbDevice / "bcdDevice", node.usb->version);
            // The hid device goes inside the interface folder 1-N:1.0, which puts the USB device
            // two levels above it.
            parent = usbDevice / ("1-" + n + ":1.0");
        }
        const fs::path hidDevice = parent / ("0003:0000:0000." + n);
        const fs::path classDir = hidDevice / "hidraw" / ("hidraw" + n);
        fs::create_directories(classDir);
        // From hidraw/hidrawN, the relative target "../.." resolves to the hid device folder.
        fs::create_directory_symlink("../..", classDir / "device");
        fs::create_directory_symlink(classDir, root_ / "sys" / "class" / "hidraw" / ("hidraw" + n));
        Write(hidDevice / "uevent", node.uevent);
        if (node.descriptor)
            Write(hidDevice / "report_descriptor",
                  std::string(node.descriptor->begin(), node.descriptor->end()));
        if (node.devNode)
            Write(root_ / "dev" / ("hidraw" + n), "");
    }

    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        // Binary mode writes descriptor bytes unchanged, and the temporary stream is flushed and
        // closed at the end of the statement.
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    static void WriteHex(const std::filesystem::path& path, uint16_t value)
    {
        char text[8];
        // Four lowercase hex digits and a newline, so 0x00ab gives "00ab\n". Those six characters,
        // terminator included, fit in the buffer.
        std::snprintf(text, sizeof text, "%04x\n", value);
        Write(path, text);
    }

    std::filesystem::path root_;
};

} // namespace vexmo::test
