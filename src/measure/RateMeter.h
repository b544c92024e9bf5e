#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace tracelet {

// A count's growth per second over the last few seconds of host time (frames or bytes of a run),
// from readings of the running total taken on every poll tick. Recent enough to follow a change
// of the target's sampling, long enough that the tick's jitter does not show.
class RateMeter {
  public:
    static constexpr std::int64_t kWindowMs = 3000;
    static constexpr std::int64_t kShortestSpanMs = 500;

    void Reset() { readings_.clear(); }
    // nowMs never goes back (a monotonic clock); total never shrinks within a run.
    void Record(std::int64_t nowMs, std::uint64_t total);
    // Nothing until the readings cover kShortestSpanMs.
    std::optional<double> PerSecond() const;

  private:
    struct Reading {
        std::int64_t timeMs;
        std::uint64_t total;
    };
    std::deque<Reading> readings_;
};

}  // namespace tracelet
