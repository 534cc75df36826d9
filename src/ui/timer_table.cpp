// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/timer_table.h"

#include <QTimerEvent>

namespace vexmo {

// Maps the program's timer numbers to Qt timer ids and calls one handler with the program's number
// when a matching Qt timer fires. SetTimer first stops any timer under the same number, so each
// number has at most one Qt timer.
TimerTable::TimerTable(std::function<void(int)> onTimer, QObject* parent)
    : QObject(parent), onTimer_(std::move(onTimer))
{
}

void TimerTable::SetTimer(int id, int periodMs)
{
    // Without this, the previous Qt timer would keep firing with no entry left for it.
    KillTimer(id);
    qtIdById_[id] = startTimer(periodMs, Qt::PreciseTimer);
}

void TimerTable::KillTimer(int id)
{
    auto it = qtIdById_.find(id);
    if (it == qtIdById_.end())
        return;
    killTimer(it->second);
    qtIdById_.erase(it);
}

bool TimerTable::IsRunning(int id) const
{
    return qtIdById_.count(id) != 0;
}

void TimerTable::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, qtId] : qtIdById_) {
        if (qtId == event->timerId()) {
            // Copy: the handler may kill or restart this very timer.
            const int ours = id;
            onTimer_(ours);
            return;
        }
    }
}

} // namespace vexmo
