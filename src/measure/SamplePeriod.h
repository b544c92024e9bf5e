#pragma once

#include "RateMeter.h"

#include <cstdint>
#include <optional>

namespace tracelet {

// Seconds per sample: what the user typed, or else what the host clock measures while frames
// arrive. Unknown until one of the two is there; then the X axis, the cursor and interval
// readouts and the exports can speak of time.
class SamplePeriod {
  public:
    // The user's period in seconds; nothing (or a value that is not positive and finite) returns
    // to the measured one.
    void SetUserSeconds(std::optional<double> seconds);
    std::optional<double> UserSeconds() const { return user_; }

    // A run starts: the old measurement no longer applies.
    void StartMeasuring();
    // The run's frame total at a poll tick.
    void RecordFrames(std::int64_t nowMs, std::uint64_t frames) { frames_.Record(nowMs, frames); }
    std::optional<double> MeasuredSeconds() const;

    // The user's period when set, else the measured one.
    std::optional<double> Seconds() const;

  private:
    std::optional<double> user_;
    // Keeps the last readings after STOP, so a stopped capture still has its period.
    RateMeter frames_;
};

}  // namespace tracelet
