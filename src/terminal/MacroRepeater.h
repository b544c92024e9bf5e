#pragma once

#include "Macro.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstddef>
#include <functional>

namespace tracelet {

// Runs the periodic macros, each on a timer of its own, so several repeat at once at their own
// periods. Only one write is ever on its way: a tick that falls due while the line is busy
// waits until the line is free (LineFreed), and a macro waiting already drops the tick, counting
// nothing. So two macros whose ticks coincide both go out, one right after the other, and a
// stalled line never collects writes.
class MacroRepeater : public QObject {
    Q_OBJECT
  public:
    // `lineBusy` tells whether a write is still on its way; `send` sends the macro at an index.
    MacroRepeater(std::function<bool()> lineBusy, std::function<void(std::size_t)> send,
                  QObject* parent = nullptr);

    void Start(std::size_t index, int periodMs);
    void Stop(std::size_t index);
    void StopAll();
    bool IsRunning(std::size_t index) const;

    // The write on its way has finished: the next waiting macro, taken in turn, goes out.
    void LineFreed();

  signals:
    void RunningChanged(std::size_t index, bool running);

  private:
    void Tick(std::size_t index);

    std::function<bool()> lineBusy_;
    std::function<void(std::size_t)> send_;
    std::array<QTimer, kMacroCount> timers_;
    std::array<bool, kMacroCount> waiting_{};
    // Where the search for a waiting macro starts, so none is passed over for ever.
    std::size_t nextTurn_ = 0;
};

}  // namespace tracelet
