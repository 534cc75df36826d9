// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one thread that talks to the mouse's command interfaces. The UI thread decides what to
// send and hands the reports over in order; the writer sends them, keeping at least
// CommandPauseMs between any two reports it sends (on either link), counted from the previous
// report that actually went to a handle. It waits nowhere else, so nothing that is not sent
// costs any time, and the UI thread never waits for the mouse.
//
// What the UI thread must hear about (a report the mouse did not take, reports dropped because
// no link is left, the reply to an identity query, the queue running dry) is handed to it
// through UiPost, in the order it happened.

#include "device/clock.h"
#include "device/device_link.h"
#include "device/report_port.h"
#include "device/sent_cache.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vexmo {

// One command report and the part of the sent cache it writes.
struct QueuedReport {
    Report Bytes{};
    SentBlockRef Block;
};

// The part of the sent cache a command report writes, read from the report itself (its command
// code, and the device slot or download index that leads its data).
SentBlockRef BlockWrittenBy(const Report& report);

// How a query exchange ended; Reply holds the get-feature's answer when Answered.
struct QueryResult {
    enum class Outcome { NoHandle, Failed, Answered } Result = Outcome::NoHandle;
    Report Reply{};
};

// What the writer tells the UI thread; each runs there, through UiPost.
struct ReportWriterHooks {
    // The mouse did not take a report: its block is in doubt.
    std::function<void(SentBlockRef)> ReportRefused;
    // No link was left for a report: it and the rest of the queue were dropped; these are the
    // blocks they would have written, in queue order. Queries dropped with them are told
    // NoHandle first.
    std::function<void(const std::vector<SentBlockRef>&)> LinkLost;
    // Every report that went to a handle, and whether the mouse took it.
    std::function<void(const Report&, bool taken)> ReportSent;
    // The queue ran dry after sending something.
    std::function<void()> Idle;
};

class ReportWriter {
public:
    // What the writer posts may call back into it, so it must outlive the work it hands over.
    ReportWriter(ReportPort& port, Clock& clock, UiPost post);
    // Drops whatever is queued and stops; use Finish first to send it.
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Set while nothing is queued or being sent.
    ReportWriterHooks Hooks;

    // Queues reports behind everything queued before them.
    void Queue(std::vector<QueuedReport> reports);
    void Queue(const QueuedReport& report) { Queue(std::vector<QueuedReport>{report}); }
    // Queues a query: `request` is sent, the mouse gets IdentityReplyDelayMs, and the reply is
    // read back from the same handle before any other report goes; `done` gets the result on
    // the UI thread.
    void QueueQuery(const Report& request, std::function<void(const QueryResult&)> done);
    // Drops the queued reports (not yet sent) that write `block`, because the mouse changed it by
    // itself and the sent copies were taken from the mouse. Returns how many were dropped.
    size_t DropQueued(SentBlockRef block);
    // Reports and queries not sent yet.
    size_t Pending() const;

    // From now on the writer sends what is queued for at most `limitMs` on the injected clock
    // and then ends; no report starts after the limit. Only the first call sets the limit.
    void FinishWithin(unsigned limitMs);
    // FinishWithin, then waits for the writer to end. True when everything queued was sent.
    bool Finish(unsigned limitMs);
    // Waits (in real time, at most `limit`) until nothing is queued or being sent; for tools and
    // tests that need the mouse to have it all before going on.
    bool WaitUntilIdle(std::chrono::milliseconds limit);

private:
    struct Item {
        QueuedReport Report;
        std::function<void(const QueryResult&)> Done; // set for a query
    };
    void Run();
    // Sleeps until CommandPauseMs after the last report sent; false when that would pass the
    // finishing deadline.
    bool PaceBeforeSending();
    void Send(Item& item);
    void Post(std::function<void()> work);

    ReportPort& port_;
    Clock& clock_;
    UiPost post_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    bool busy_ = false; // an item is out of the queue and being sent
    bool stopping_ = false; // end as soon as the current item is done
    std::optional<uint64_t> deadline_; // set by Finish
    bool sentSinceIdle_ = false;
    // Writer thread only.
    // In microseconds: counted in whole milliseconds, a pause could come out up to 1 ms short.
    std::optional<uint64_t> lastSentUs_;
    std::thread thread_;
};

} // namespace vexmo
