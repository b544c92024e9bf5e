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
//
// A target sends a live frame at a monitor call only when the line is free, so a line slower than
// the monitor carries every k-th call: the live samples are k stated periods apart, k the whole
// number nearest to the measured period over the stated one. A burst of the target's recorder
// holds every D-th call: its samples are D monitor periods apart, whatever the line did.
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
    // The samples shown are a recorder burst of every `divider`-th monitor call (nothing: live
    // frames).
    void SetBurstDivider(std::optional<int> divider);
    std::optional<int> BurstDivider() const { return burstDivider_; }
    // Monitor calls per live frame while the target states its period (1 before a measurement).
    int StatedCallsPerSample() const;
    // Live: the user's period when set, else the stated one (times the calls per frame), else the
    // measured one. A burst: the user's or the stated monitor period times the divider; the
    // measured period is the line's, so it times no burst.
    std::optional<double> Seconds() const;
    // Where Seconds() comes from.
    PeriodSource Source() const;

  private:
    const LinkHealth& link_;
    std::optional<double> user_;
    std::optional<double> stated_;
    std::optional<int> burstDivider_;
};

}  // namespace tracelet
