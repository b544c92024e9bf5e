/*
 * Drives one precise timer per macro; a tick that finds the line busy marks its macro as waiting
 * instead of sending. LineFreed then sends one waiting macro, searching round-robin from
 * nextTurn_, so each freed line carries at most one repeat.
 */
#include "MacroRepeater.h"

namespace tracelet {

MacroRepeater::MacroRepeater(std::function<bool()> lineBusy, std::function<void(std::size_t)> send,
                             QObject* parent)
    : QObject(parent), lineBusy_(std::move(lineBusy)), send_(std::move(send)) {
    for (std::size_t i = 0; i < kMacroCount; ++i) {
        // A child, so it can be found by name; being a member, it is gone before the parent
        // would delete it.
        timers_[i].setParent(this);
        // PreciseTimer aims at millisecond accuracy, which short periods need.
        timers_[i].setTimerType(Qt::PreciseTimer);
        timers_[i].setObjectName(QStringLiteral("MacroTimer%1").arg(i + 1));
        connect(&timers_[i], &QTimer::timeout, this, [this, i] { Tick(i); });
    }
}

void MacroRepeater::Start(std::size_t index, int periodMs) {
    timers_[index].start(periodMs);
    emit RunningChanged(index, true);
}

void MacroRepeater::Stop(std::size_t index) {
    // Clears a pending send even when the timer is not running, so a stopped macro never goes out
    // on the next LineFreed.
    waiting_[index] = false;
    if (timers_[index].isActive()) {
        timers_[index].stop();
        emit RunningChanged(index, false);
    }
}

void MacroRepeater::StopAll() {
    for (std::size_t i = 0; i < kMacroCount; ++i) {
        Stop(i);
    }
}

bool MacroRepeater::IsRunning(std::size_t index) const {
    return timers_[index].isActive();
}

void MacroRepeater::Tick(std::size_t index) {
    if (lineBusy_()) {
        // Further busy ticks set the same flag again, so any number of them add up to one send.
        waiting_[index] = true;
        return;
    }
    send_(index);
}

void MacroRepeater::LineFreed() {
    for (std::size_t step = 0; step < kMacroCount; ++step) {
        // Example: with nextTurn_ at 6 and macros 1 and 7 waiting, index 6 is checked, then 7 is
        // sent and nextTurn_ wraps to 0.
        const std::size_t index = (nextTurn_ + step) % kMacroCount;
        if (waiting_[index]) {
            waiting_[index] = false;
            nextTurn_ = (index + 1) % kMacroCount;
            if (!lineBusy_()) {
                send_(index);
            }
            return;
        }
    }
}

}  // namespace tracelet
