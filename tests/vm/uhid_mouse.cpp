// SPDX-License-Identifier: GPL-2.0-or-later
#include "uhid_mouse.h"

#include "platform/sample_descriptors.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <filesystem>

namespace vexmo::vmtest {

namespace {

// Makes a kernel HID device through /dev/uhid and serves it from one background thread. Create
// checks the descriptor size, opens /dev/uhid and an eventfd, and builds the object, which opens a
// SimMouse model with its feature and input handles only for the simulated mouse's ids. It then
// writes UHID_CREATE2 and only afterwards starts Loop. Loop waits on both descriptors and routes
// SET_REPORT and GET_REPORT to handlers that reply through WriteEvent, which both threads share
// under writeMutex_. The destructor sends UHID_DESTROY, wakes the loop through the eventfd, joins
// it and closes both descriptors.
constexpr uint16_t kBusUsb = 0x03;
// The pointer report the mouse's collection 0 sends: no buttons, a small move.
const std::vector<uint8_t> kPointerMove = {0x01, 0x00, 0x03, 0x00, 0xFD, 0xFF, 0x00, 0x00};

// Combines the process id with a process-wide atomic counter, e.g. "vexmo-vm-1234-1" then
// "vexmo-vm-1234-2", so devices made in one process, or in two processes, don't share a uniq that
// WaitForNode matches on.
std::string NewUniq()
{
    static std::atomic<unsigned> counter{0};
    return "vexmo-vm-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

} // namespace

uint64_t MonotonicMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: tv_sec 3 and tv_nsec 250000000 give 3000 + 250 = 3250 ms.
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

UhidIdentity UhidMouse::MouseIdentity(SimLink link)
{
    UhidIdentity id;
    id.name = link == SimLink::Cable ? "Gaming Mouse" : "Gaming Mouse Receiver";
    id.vendor = kSimVendorId;
    id.product = link == SimLink::Cable ? kSimCablePid : kSimReceiverPid;
    id.version = 0x0100;
    id.descriptor = test_descriptors::MouseNode();
    return id;
}

std::unique_ptr<UhidMouse> UhidMouse::Create(const UhidIdentity& identity, UhidOptions options,
                                             std::string& error)
{
    // create2.rd_data holds at most HID_MAX_DESCRIPTOR_SIZE bytes, so this check guards both the
    // memcpy and the uint16_t cast of rd_size below.
    if (identity.descriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
        error = "report descriptor too long for uhid";
        return nullptr;
    }
    const int fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot open /dev/uhid: ") + std::strerror(errno);
        return nullptr;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error = std::string("eventfd: ") + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<UhidMouse> device(new UhidMouse(fd, wake, identity, std::move(options)));

    uhid_event ev{};
    ev.type = UHID_CREATE2;
    // snprintf cuts names longer than the fixed fields and always ends them with a NUL.
    std::snprintf(reinterpret_cast<char*>(ev.u.create2.name), sizeof ev.u.create2.name, "%s",
                  identity.name.c_str());
    std::snprintf(reinterpret_cast<char*>(ev.u.create2.phys), sizeof ev.u.create2.phys,
                  "vexmo-vm/%s", identity.name.c_str());
    std::snprintf(reinterpret_cast<char*>(ev.u.create2.uniq), sizeof ev.u.create2.uniq, "%s",
                  device->uniq_.c_str());
    ev.u.create2.rd_size = static_cast<uint16_t>(identity.descriptor.size());
    ev.u.create2.bus = kBusUsb;
    ev.u.create2.vendor = identity.vendor;
    ev.u.create2.product = identity.product;
    ev.u.create2.version = identity.version;
    std::memcpy(ev.u.create2.rd_data, identity.descriptor.data(), identity.descriptor.size());
    if (!device->WriteEvent(&ev, sizeof ev)) {
        error = std::string("UHID_CREATE2 refused: ") + std::strerror(errno);
        return nullptr;
    }
    // The loop starts only once the kernel has accepted the device. It holds a raw pointer, which
    // stays valid because the destructor joins the thread before the object goes away.
    device->thread_ = std::thread([d = device.get()] { d->Loop(); });
    return device;
}

UhidMouse::UhidMouse(int fd, int wake, UhidIdentity identity, UhidOptions options)
    : fd_(fd), wake_(wake), identity_(std::move(identity)), options_(std::move(options)),
      uniq_(NewUniq())
{
    // Only the simulated vendor with the cable or receiver product gets a model. Any other
    // identity leaves model_ null, so every feature request gets EIO and PressDpiButton returns
    // false.
    if (identity_.vendor != kSimVendorId)
        return;
    if (identity_.product == kSimCablePid)
        link_ = SimLink::Cable;
    else if (identity_.product == kSimReceiverPid)
        link_ = SimLink::Receiver;
    else
        return;
    SimOptions sim;
    sim.cable = link_ == SimLink::Cable;
    sim.receiver = link_ == SimLink::Receiver;
    model_ = std::make_unique<SimMouse>(sim);
    const std::string base = std::string("sim:") + SimLinkName(*link_) + "/";
    command_ = model_->Open(base + "feature");
    notification_ = model_->Open(base + "input");
}

UhidMouse::~UhidMouse()
{
    // Destroys the kernel device first, then writes 1 to the eventfd so that poll in Loop wakes
    // and returns before the join.
    Remove();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t r = ::write(wake_, &one, sizeof one);
    if (thread_.joinable())
        thread_.join();
    ::close(fd_);
    ::close(wake_);
}

bool UhidMouse::WriteEvent(const void* event, size_t size)
{
    std::lock_guard lock(writeMutex_);
    ssize_t n;
    // Retries only on EINTR. A failed or short write returns false, and the mutex keeps events
    // from the test thread and the loop thread from interleaving.
    do {
        n = ::write(fd_, event, size);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(size);
}

std::optional<std::string> UhidMouse::WaitForNode(int timeoutMs) const
{
    namespace fs = std::filesystem;
    const uint64_t until = MonotonicMs() + uint64_t(timeoutMs);
    for (;;) {
        std::error_code ec;
        // Reads each hidraw entry's device/uevent for the line HID_UNIQ=<uniq> and returns its
        // /dev node once that node exists. It retries every 20 ms until the deadline and checks at
        // least once, even with timeoutMs 0.
        for (fs::directory_iterator it("/sys/class/hidraw", ec), end; !ec && it != end;
             it.increment(ec)) {
            std::ifstream uevent(it->path() / "device" / "uevent");
            std::string line;
            while (std::getline(uevent, line)) {
                const std::string dev = "/dev/" + it->path().filename().string();
                if (line == "HID_UNIQ=" + uniq_ && fs::exists(dev))
                    return dev;
            }
        }
        if (MonotonicMs() >= until)
            return std::nullopt;
        ::usleep(20 * 1000);
    }
}

bool UhidMouse::SendInput(const std::vector<uint8_t>& report)
{
    // Accepts 1 to UHID_DATA_MAX bytes, and nothing once the device is removed.
    if (report.empty() || report.size() > UHID_DATA_MAX || removed_.load())
        return false;
    uhid_event ev{};
    ev.type = UHID_INPUT2;
    ev.u.input2.size = static_cast<uint16_t>(report.size());
    std::memcpy(ev.u.input2.data, report.data(), report.size());
    return WriteEvent(&ev, sizeof ev);
}

bool UhidMouse::PressDpiButton(uint8_t level)
{
    // The model queues report 5 on the notification handle. The read uses timeout 0, so it takes
    // the queued report without waiting. The pointer move goes out first, so a reader has to pass
    // over a report from another collection.
    if (!model_ || !model_->PressDpiButton(level, model_->ReportInterval()))
        return false;
    SimReport report{};
    if (model_->Read(notification_, report.data(), report.size(), 0) != SimMouse::ReadResult::Report)
        return false;
    return SendInput(kPointerMove) && SendInput({report.begin(), report.end()});
}

void UhidMouse::Remove()
{
    if (removed_.exchange(true))
        return;
    uhid_event ev{};
    ev.type = UHID_DESTROY;
    WriteEvent(&ev, sizeof ev);
}

std::vector<FeatureWrite> UhidMouse::Writes() const
{
    std::lock_guard lock(logMutex_);
    return writes_;
}

void UhidMouse::Loop()
{
    for (;;) {
        // Index 0 is the uhid descriptor and index 1 the eventfd. The wake is checked first, so
        // destruction ends the loop even while kernel events are still pending.
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0) {
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
                return;
            continue;
        }
        uhid_event ev{};
        const ssize_t n = ::read(fd_, &ev, sizeof ev);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        switch (ev.type) {
        case UHID_SET_REPORT:
            // The size is clamped to UHID_DATA_MAX so that the handler never reads past the
            // event's data array.
            OnSetReport(ev.u.set_report.id, ev.u.set_report.rtype, ev.u.set_report.data,
                        std::min<size_t>(ev.u.set_report.size, UHID_DATA_MAX));
            break;
        case UHID_GET_REPORT:
            OnGetReport(ev.u.get_report.id, ev.u.get_report.rnum, ev.u.get_report.rtype);
            break;
        default: // start, stop, open, close, output (keyboard LEDs): nothing to answer
            break;
        }
    }
}

void UhidMouse::OnSetReport(uint32_t id, uint8_t rtype, const uint8_t* data, size_t size)
{
    bool ok = false;
    if (rtype == UHID_FEATURE_REPORT) {
        // The time is taken before the model runs. The write is logged, and onWrite is called,
        // even when the model refuses it or there is no model.
        FeatureWrite write{MonotonicMs(), std::vector<uint8_t>(data, data + size)};
        ok = model_ && model_->SetFeature(command_, data, size);
        size_t count;
        {
            std::lock_guard lock(logMutex_);
            writes_.push_back(write);
            count = writes_.size();
        }
        if (options_.onWrite)
            options_.onWrite(write.ms, write.report);
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = id;
        reply.u.set_report_reply.err = ok ? 0 : EIO;
        WriteEvent(&reply, sizeof reply);
        // The reply goes out before Remove, so the waiting request still gets its answer. With
        // removeAfterWrites 3, the device is destroyed right after the third SET_FEATURE is
        // answered.
        if (options_.removeAfterWrites != 0 && count >= options_.removeAfterWrites)
            Remove();
        return;
    }
    // SET_REPORT for output or input reports is always refused with EIO.
    uhid_event reply{};
    reply.type = UHID_SET_REPORT_REPLY;
    reply.u.set_report_reply.id = id;
    reply.u.set_report_reply.err = EIO;
    WriteEvent(&reply, sizeof reply);
}

void UhidMouse::OnGetReport(uint32_t id, uint8_t rnum, uint8_t rtype)
{
    // Counted before the mode is checked, so GetRequests includes ignored requests and those that
    // removed the device.
    ++getRequests_;
    if (options_.getFeature == GetFeatureMode::Ignore)
        return;
    if (options_.getFeature == GetFeatureMode::Remove) {
        Remove();
        return;
    }
    uhid_event reply{};
    reply.type = UHID_GET_REPORT_REPLY;
    reply.u.get_report_reply.id = id;
    SimReport answer{};
    // Byte 0 is preset to the requested report number before GetFeature fills the buffer. On
    // success the reply carries the whole SimReport size; otherwise it carries EIO.
    answer[0] = rnum;
    if (rtype == UHID_FEATURE_REPORT && model_ &&
        model_->GetFeature(command_, answer.data(), answer.size())) {
        reply.u.get_report_reply.size = static_cast<uint16_t>(answer.size());
        std::memcpy(reply.u.get_report_reply.data, answer.data(), answer.size());
    } else {
        reply.u.get_report_reply.err = EIO;
    }
    WriteEvent(&reply, sizeof reply);
}

} // namespace vexmo::vmtest
