#pragma once

#include "LinkHealth.h"

#include <QString>

#include <optional>

namespace tracelet {

// Where the period in use comes from, in the order one is preferred to the next.
enum class PeriodSource { Typed, Stated, Measured };

// Seconds per sample: what the user typed, or else what the target stated of its monitor routine,
// or else what the host clock measures while frames arrive (the run's frames per second). Unknown
// until one of them is there; then the X axis, the cursor and interval readouts and the exports
// can speak of time.
class SamplePeriod {
  public:
    explicit SamplePeriod(const LinkHealth& link) : link_(link) {}

    // No target samples faster than a nanosecond or slower than once an hour; a period outside
    // is a typing error (microseconds taken for seconds).
    static constexpr double kShortestSeconds = 1e-9;
    static constexpr double kLongestSeconds = 3600.0;
    static bool IsSensible(double seconds) {
        return seconds >= kShortestSeconds && seconds <= kLongestSeconds;
    }
    // "The sample period must lie between 1 ns and 1 hour."
    static QString SensibleRangeText();

    // The user's period in seconds; nothing (or a value that is not sensible) returns to the
    // measured one.
    void SetUserSeconds(std::optional<double> seconds);
    std::optional<double> UserSeconds() const { return user_; }
    // What the target said of its sampling; nothing when it said nothing (or nonsense).
    void SetStatedSeconds(std::optional<double> seconds);
    std::optional<double> StatedSeconds() const { return stated_; }
    // Over the whole current or last run, from its first frame to its latest; kept after STOP.
    std::optional<double> MeasuredSeconds() const;
    // The user's period when set, else the stated one, else the measured one.
    std::optional<double> Seconds() const;
    // Where Seconds() comes from.
    PeriodSource Source() const;

  private:
    const LinkHealth& link_;
    std::optional<double> user_;
    std::optional<double> stated_;
};

}  // namespace tracelet
