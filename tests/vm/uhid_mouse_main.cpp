// SPDX-License-Identifier: GPL-2.0-or-later
// vexmo-uhid-mouse: the mouse (or a faulty variant of it) as a kernel HID device, for the
// kernel test's init script. Built static so that the test's initramfs needs nothing for it.
//
//   vexmo-uhid-mouse now
//       prints the monotonic clock in ms (the clock of the log's time stamps)
//   vexmo-uhid-mouse serve [--link cable|receiver] [--descriptor mouse|truncated|short-feature]
//                          [--get answer|ignore|remove] [--remove-after N] [--log FILE]
//                          [--seconds N]
//       creates the device, prints "ready /dev/hidrawN" (or "ready none" when the kernel made no
//       node within 5 s), then serves until SIGTERM/SIGINT, its removal, or N seconds (120).
//       Every SET_FEATURE goes to FILE as it comes: "<ms> <hex digits>".

#include "uhid_mouse.h"

#include "platform/sample_descriptors.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <time.h>

using namespace vexmo;
using namespace vexmo::vmtest;

namespace {

int Usage(const char* message)
{
    std::fprintf(stderr, "vexmo-uhid-mouse: %s\n", message);
    std::fputs("usage: vexmo-uhid-mouse now\n"
               "       vexmo-uhid-mouse serve [--link cable|receiver] "
               "[--descriptor mouse|truncated|short-feature] [--get answer|ignore|remove] "
               "[--remove-after N] [--log FILE] [--seconds N]\n",
               stderr);
    return 2;
}

// The mouse's descriptor, or one of two faulty ones: cut short inside a collection (the kernel
// refuses it, so no hidraw node comes), or with a 16-byte command report (the kernel takes it,
// the program must not).
bool Descriptor(const std::string& kind, std::vector<uint8_t>& out)
{
    using namespace test_descriptors;
    out = MouseNode();
    if (kind == "mouse")
        return true;
    if (kind == "truncated") {
        out.resize(kMousePointer.size() + kMouseKeyboard.size() + kMouseCommand.size() / 2);
        return true;
    }
    if (kind == "short-feature") {
        std::vector<uint8_t> command = kMouseCommand;
        command[19] = 0x10; // Report Count 32 -> 16
        out = Concat({&kMousePointer, &kMouseKeyboard, &command, &kMouseNotification});
        return true;
    }
    return false;
}

int Serve(int argc, char** argv)
{
    SimLink link = SimLink::Cable;
    std::string descriptorKind = "mouse";
    UhidOptions options;
    std::string logPath;
    long seconds = 120;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage("every option needs a value");
        const std::string value = argv[++i];
        if (arg == "--link") {
            const auto parsed = SimLinkFromName(value);
            if (!parsed)
                return Usage("--link is cable or receiver");
            link = *parsed;
        } else if (arg == "--descriptor") {
            descriptorKind = value;
        } else if (arg == "--get") {
            if (value == "answer")
                options.getFeature = GetFeatureMode::Answer;
            else if (value == "ignore")
                options.getFeature = GetFeatureMode::Ignore;
            else if (value == "remove")
                options.getFeature = GetFeatureMode::Remove;
            else
                return Usage("--get is answer, ignore or remove");
        } else if (arg == "--remove-after") {
            options.removeAfterWrites = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (arg == "--log") {
            logPath = value;
        } else if (arg == "--seconds") {
            seconds = std::strtol(value.c_str(), nullptr, 10);
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }

    UhidIdentity identity = UhidMouse::MouseIdentity(link);
    if (!Descriptor(descriptorKind, identity.descriptor))
        return Usage("--descriptor is mouse, truncated or short-feature");

    FILE* log = nullptr;
    if (!logPath.empty()) {
        log = std::fopen(logPath.c_str(), "w");
        if (log == nullptr) {
            std::fprintf(stderr, "vexmo-uhid-mouse: cannot write %s\n", logPath.c_str());
            return 1;
        }
        options.onWrite = [log](uint64_t ms, const std::vector<uint8_t>& report) {
            std::fprintf(log, "%llu ", static_cast<unsigned long long>(ms));
            for (uint8_t b : report)
                std::fprintf(log, "%02X", b);
            std::fputc('\n', log);
            std::fflush(log);
        };
    }

    // Blocked before any thread starts, so that only the wait below takes them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::string error;
    std::unique_ptr<UhidMouse> device = UhidMouse::Create(identity, options, error);
    if (!device) {
        std::fprintf(stderr, "vexmo-uhid-mouse: %s\n", error.c_str());
        return 1;
    }
    const auto node = device->WaitForNode(5000);
    std::printf("ready %s\n", node ? node->c_str() : "none");
    std::fflush(stdout);

    const uint64_t until = MonotonicMs() + uint64_t(seconds) * 1000;
    const timespec tick{0, 50 * 1000 * 1000};
    while (!device->Removed() && MonotonicMs() < until) {
        if (sigtimedwait(&stop, nullptr, &tick) > 0)
            break;
    }
    const bool removedByItself = device->Removed();
    device.reset();
    if (log)
        std::fclose(log);
    if (removedByItself) {
        std::printf("removed\n");
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "now") == 0) {
        std::printf("%llu\n", static_cast<unsigned long long>(MonotonicMs()));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "serve") == 0)
        return Serve(argc, argv);
    return Usage("unknown command");
}
