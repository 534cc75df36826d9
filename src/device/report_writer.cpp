// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/report_writer.h"

#include "device/command_encoding.h"

#include <algorithm>
#include <utility>

namespace vexmo {

SentBlockRef BlockWrittenBy(const Report& report)
{
    // Byte 7 is the first data byte: the device slot of a key report, the download index of a
    // macro chunk.
    const uint8_t lead = report[7];
    switch (report[2]) {
    case KeyAssignmentCommand:
        return {SentBlockKind::KeySlot, lead};
    case DpiLevelsCommand:
        return {SentBlockKind::Dpi, 0};
    case DpiColoursCommand:
        return {SentBlockKind::Colours, 0};
    case PollingRateCommand:
        return {SentBlockKind::Polling, 0};
    case LightingCommand:
        return {SentBlockKind::Lighting, 0};
    case LiftOffCommand:
        return {SentBlockKind::LiftOff, 0};
    case DebounceCommand:
        return {SentBlockKind::Debounce, 0};
    case PowerSavingCommand:
        return {SentBlockKind::Power, 0};
    case MotionWakeupCommand:
        return {SentBlockKind::Wakeup, 0};
    case MacroChunkCommand:
        return {SentBlockKind::Macro, lead};
    default:
        return {};
    }
}

ReportWriter::ReportWriter(ReportPort& port, Clock& clock, UiPost post)
    : port_(port), clock_(clock), post_(std::move(post))
{
    thread_ = std::thread([this] { Run(); });
}

ReportWriter::~ReportWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ReportWriter::Queue(std::vector<QueuedReport> reports)
{
    if (reports.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        for (QueuedReport& report : reports)
            queue_.push_back({std::move(report), nullptr});
    }
    changed_.notify_all();
}

void ReportWriter::QueueQuery(const Report& request, std::function<void(const QueryResult&)> done)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({{request, {}}, done ? std::move(done) : [](const QueryResult&) {}});
    }
    changed_.notify_all();
}

size_t ReportWriter::DropQueued(SentBlockRef block)
{
    size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        // A query writes nothing the cache keeps; it is never dropped here.
        dropped = std::erase_if(queue_, [&](const Item& item) {
            return !item.Done && block.Kind != SentBlockKind::None && item.Report.Block == block;
        });
    }
    changed_.notify_all();
    return dropped;
}

size_t ReportWriter::Pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size() + (busy_ ? 1 : 0);
}

void ReportWriter::FinishWithin(unsigned limitMs)
{
    {
        std::lock_guard lock(mutex_);
        if (!deadline_)
            deadline_ = clock_.NowMs() + limitMs;
    }
    changed_.notify_all();
}

bool ReportWriter::Finish(unsigned limitMs)
{
    FinishWithin(limitMs);
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    return queue_.empty();
}

bool ReportWriter::WaitUntilIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return queue_.empty() && !busy_; });
}

void ReportWriter::Post(std::function<void()> work)
{
    if (post_)
        post_(std::move(work));
}

bool ReportWriter::PaceBeforeSending()
{
    if (!lastSentUs_)
        return true;
    std::optional<uint64_t> deadline;
    {
        std::lock_guard lock(mutex_);
        deadline = deadline_;
    }
    const uint64_t due = *lastSentUs_ + CommandPauseMs * 1000ull;
    const uint64_t now = clock_.NowUs();
    if (deadline && std::max(now, due) > *deadline * 1000)
        return false;
    // Whole milliseconds, rounded up: the pause may be a little longer, never shorter.
    if (now < due)
        clock_.SleepMs(static_cast<unsigned>((due - now + 999) / 1000));
    return true;
}

void ReportWriter::Run()
{
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || deadline_ || !queue_.empty(); });
            if (stopping_ || queue_.empty())
                break;
        }
        // The pause comes before taking the item, so that a drop while pausing still reaches it.
        if (!PaceBeforeSending())
            break;
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            if (queue_.empty())
                continue;
            item = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        Send(item);
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            idle = queue_.empty() && sentSinceIdle_;
            if (idle)
                sentSinceIdle_ = false;
        }
        // Handed over while still busy, so that whoever waits for the writer to be idle finds
        // everything it said posted already.
        if (idle && Hooks.Idle)
            Post(Hooks.Idle);
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        changed_.notify_all();
    }
}

void ReportWriter::Send(Item& item)
{
    bool taken = false;
    QueryResult result;
    const Report& bytes = item.Report.Bytes;
    const bool linked = port_.WithPreferredHandle([&](HidDevice& handle) {
        taken = handle.SetFeature(bytes.data(), ReportLength);
        // Counted from the report's end whether or not the mouse took it: a report the kernel
        // gave up on may still have reached the mouse.
        lastSentUs_ = clock_.NowUs();
        if (!item.Done)
            return;
        result.Result = QueryResult::Outcome::Failed;
        if (!taken)
            return;
        clock_.SleepMs(IdentityReplyDelayMs);
        result.Reply.fill(0xFF);
        result.Reply[0] = CommandReportId;
        if (handle.GetFeature(result.Reply.data(), ReportLength))
            result.Result = QueryResult::Outcome::Answered;
    });

    if (!linked) {
        // Whatever was queued was meant for the mouse that is gone; a later link gets what the
        // sent copies, marked in doubt, make the next apply send.
        std::vector<SentBlockRef> lost;
        std::vector<std::function<void(const QueryResult&)>> queries;
        if (item.Done)
            queries.push_back(std::move(item.Done));
        else
            lost.push_back(item.Report.Block);
        {
            std::lock_guard lock(mutex_);
            for (Item& queued : queue_) {
                if (queued.Done)
                    queries.push_back(std::move(queued.Done));
                else
                    lost.push_back(queued.Report.Block);
            }
            queue_.clear();
        }
        std::erase_if(lost, [](const SentBlockRef& b) { return b.Kind == SentBlockKind::None; });
        for (auto& done : queries)
            Post([done = std::move(done)] { done(QueryResult{}); });
        if (Hooks.LinkLost)
            Post([hook = Hooks.LinkLost, lost = std::move(lost)] { hook(lost); });
        return;
    }

    {
        std::lock_guard lock(mutex_);
        sentSinceIdle_ = true;
    }
    if (Hooks.ReportSent)
        Post([hook = Hooks.ReportSent, bytes, taken] { hook(bytes, taken); });
    if (!taken && !item.Done && Hooks.ReportRefused)
        Post([hook = Hooks.ReportRefused, block = item.Report.Block] { hook(block); });
    if (item.Done)
        Post([done = std::move(item.Done), result] { done(result); });
}

} // namespace vexmo
