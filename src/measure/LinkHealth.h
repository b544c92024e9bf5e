#pragma once

#include "RateMeter.h"
#include "acquisition/FrameDecoder.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tracelet {

// How well a run's line is doing: frames and bytes per second over the last seconds, and the
// frame tests that failed since the decoder found the first frame. Finding it costs up to a
// frame's length of failed tests when the target was already sending at RUN; those are shown
// apart. More than 1 % failed tests against frames means a wrong link mode, baud rate or a
// noisy line.
class LinkHealth {
  public:
    // RUN: the counts start again from zero.
    void Start();
    // The run's totals at a poll tick; nowMs from a monotonic clock, `join` nothing until the
    // first frame came.
    void Record(std::int64_t nowMs, std::uint64_t frames, std::uint64_t bytes,
                std::uint64_t failedTests, const std::optional<StreamJoin>& join = {});

    std::optional<double> FramesPerSecond() const { return frames_.PerSecond(); }
    std::optional<double> BytesPerSecond() const { return bytes_.PerSecond(); }
    // Frames per second from the first frame of the run to its latest one; nothing until they
    // lie RateMeter::kShortestSpanMs apart. Kept after STOP.
    std::optional<double> RunFramesPerSecond() const;
    std::uint64_t Frames() const { return frameTotal_; }
    // The failed tests after the join; all of them while no frame has come.
    std::uint64_t FailedTests() const;
    const std::optional<StreamJoin>& Join() const { return join_; }
    bool Unhealthy() const;

    // "1000 frames/s  17.0 kB/s  0 failed tests  joined after 14 bytes"; "-" for a rate not yet
    // known.
    QString Summary() const;

  private:
    struct Reading {
        std::int64_t timeMs;
        std::uint64_t frames;
    };

    RateMeter frames_;
    RateMeter bytes_;
    std::uint64_t frameTotal_ = 0;
    std::uint64_t failedTests_ = 0;
    std::optional<StreamJoin> join_;
    std::optional<Reading> firstFrames_;
    std::optional<Reading> lastFrames_;
};

}  // namespace tracelet
