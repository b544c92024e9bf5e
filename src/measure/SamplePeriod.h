#pragma once

#include "LinkHealth.h"

#include <optional>

namespace tracelet {

// Seconds per sample: what the user typed, or else what the host clock measures while frames
// arrive (the run's frames per second). Unknown until one of the two is there; then the X axis,
// the cursor and interval readouts and the exports can speak of time.
class SamplePeriod {
  public:
    explicit SamplePeriod(const LinkHealth& link) : link_(link) {}

    // The user's period in seconds; nothing (or a value that is not positive and finite) returns
    // to the measured one.
    void SetUserSeconds(std::optional<double> seconds);
    std::optional<double> UserSeconds() const { return user_; }
    // From the last seconds of the current or last run; kept after STOP.
    std::optional<double> MeasuredSeconds() const;
    // The user's period when set, else the measured one.
    std::optional<double> Seconds() const;

  private:
    const LinkHealth& link_;
    std::optional<double> user_;
};

}  // namespace tracelet
