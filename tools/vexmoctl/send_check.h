// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Watches the command reports the writer sends for one the mouse did not take (unplugged in the
// middle, an ioctl error), so that the tool can say which and end with a failure. The device
// code goes on as it always does; only the tool looks at the outcome.

#include "device/device_link.h"
#include "device/report_writer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vexmo::ctl {

// 66 upper-case hexadecimal digits.
std::string ReportHex(const Report& report);

// "DPI levels", "macro chunk", ... for a command code; "command 0xNN" for another.
std::string CommandName(std::uint8_t code);

class SendCheck {
public:
    // Takes the writer's ReportSent hook for as long as it lives; make it while nothing is
    // queued, and read it once the writer has finished.
    explicit SendCheck(ReportWriter& writer);
    ~SendCheck();
    SendCheck(const SendCheck&) = delete;
    SendCheck& operator=(const SendCheck&) = delete;

    int Sent() const { return sent_; }
    int Failed() const { return failed_; }
    // Empty when the mouse took every report; otherwise names the first it did not take, by
    // its place among the reports sent, its command and its bytes.
    std::string Failure() const;

private:
    ReportWriter& writer_;
    int sent_ = 0;
    int failed_ = 0;
    int firstFailedAt_ = 0;
    Report firstFailed_{};
};

} // namespace vexmo::ctl
