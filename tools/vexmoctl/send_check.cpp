// SPDX-License-Identifier: GPL-2.0-or-later
#include "send_check.h"

#include "device/command_encoding.h"

#include <cstdio>

namespace vexmo::ctl {

std::string ReportHex(const Report& report)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Each byte becomes two digits, high nibble first, so 0x3C gives "3C".
    for (std::uint8_t b : report) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string CommandName(std::uint8_t code)
{
    switch (code) {
    case KeyAssignmentCommand: return "button assignment";
    case DpiLevelsCommand: return "DPI levels";
    case DpiColoursCommand: return "DPI colours";
    case PollingRateCommand: return "report rate";
    case LightingCommand: return "lighting";
    case LiftOffCommand: return "lift-off height";
    case DebounceCommand: return "debounce";
    case PowerSavingCommand: return "power saving";
    case MotionWakeupCommand: return "motion wake-up";
    case MacroChunkCommand: return "macro chunk";
    case FactoryResetCommand: return "factory reset";
    case IdentityQueryCommand: return "identity query";
    default: break;
    }
    // "command 0xNN" needs 12 characters plus the terminator, so 24 bytes is enough.
    char text[24];
    std::snprintf(text, sizeof text, "command 0x%02X", code);
    return text;
}

SendCheck::SendCheck(ReportWriter& writer) : writer_(writer)
{
    // Every report counts toward sent_, taken or not, before the taken check returns.
    writer_.Hooks.ReportSent = [this](const Report& report, bool taken) {
        ++sent_;
        if (taken)
            return;
        // The post-increment makes only the first failure record its position and bytes. If
        // reports 1 and 2 are taken and report 3 fails, firstFailedAt_ is 3.
        if (failed_++ == 0) {
            firstFailedAt_ = sent_;
            firstFailed_ = report;
        }
    };
}

SendCheck::~SendCheck()
{
    // The hook captures this, so clearing it stops the writer from calling into a destroyed
    // SendCheck.
    writer_.Hooks.ReportSent = nullptr;
}

std::string SendCheck::Failure() const
{
    if (failed_ == 0)
        return {};
    char head[160];
    // Byte 2 of the stored report is read as the command code, both for its name and in hex.
    std::snprintf(head, sizeof head,
                  "the mouse did not take report %d of %d (%s, command 0x%02X): ", firstFailedAt_,
                  sent_, CommandName(firstFailed_[2]).c_str(), firstFailed_[2]);
    std::string message = head + ReportHex(firstFailed_);
    // Only the first failure is described in full; later ones are just counted.
    if (failed_ > 1)
        message += "; " + std::to_string(failed_ - 1) + " more failed after it";
    return message + " (was it unplugged?)";
}

} // namespace vexmo::ctl
