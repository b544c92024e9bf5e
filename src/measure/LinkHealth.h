#pragma once

#include "RateMeter.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tracelet {

// How well a run's line is doing: frames and bytes per second over the last seconds, and the
// frame tests that failed since RUN. More than 1 % failed tests against frames means a wrong
// link mode, baud rate or a noisy line.
class LinkHealth {
  public:
    // RUN: the counts start again from zero.
    void Start();
    // The run's totals at a poll tick; nowMs from a monotonic clock.
    void Record(std::int64_t nowMs, std::uint64_t frames, std::uint64_t bytes,
                std::uint64_t failedTests);

    std::optional<double> FramesPerSecond() const { return frames_.PerSecond(); }
    std::optional<double> BytesPerSecond() const { return bytes_.PerSecond(); }
    std::uint64_t Frames() const { return frameTotal_; }
    std::uint64_t FailedTests() const { return failedTests_; }
    bool Unhealthy() const;

    // "1000 frames/s  17.0 kB/s  0 failed tests"; "-" for a rate not yet known.
    QString Summary() const;

  private:
    RateMeter frames_;
    RateMeter bytes_;
    std::uint64_t frameTotal_ = 0;
    std::uint64_t failedTests_ = 0;
};

}  // namespace tracelet
