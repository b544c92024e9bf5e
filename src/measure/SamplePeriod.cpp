/*
 * Picks the seconds per sample from the typed, stated and measured periods, the measured one
 * coming from LinkHealth's whole-run frame rate.
 */
#include "SamplePeriod.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracelet {

QString SamplePeriod::SensibleRangeText() {
    return QStringLiteral("The sample period must lie between 1 ns and 1 hour.");
}

void SamplePeriod::SetUserSeconds(std::optional<double> seconds) {
    user_ = seconds && IsSensible(*seconds) ? seconds : std::nullopt;
}

void SamplePeriod::SetStatedSeconds(std::optional<double> seconds) {
    stated_ = seconds && IsSensible(*seconds) ? seconds : std::nullopt;
}

std::optional<double> SamplePeriod::MeasuredSeconds() const {
    if (const std::optional<double> perSecond = link_.RunFramesPerSecond();
        perSecond && *perSecond > 0) {
        // E.g. 250 frames/s gives 4 ms per frame.
        return 1.0 / *perSecond;
    }
    return std::nullopt;
}

void SamplePeriod::SetBurstDivider(std::optional<int> divider) {
    burstDivider_ = divider && *divider >= 1 ? divider : std::nullopt;
}

int SamplePeriod::StatedCallsPerSample() const {
    const std::optional<double> measured = MeasuredSeconds();
    if (!stated_ || !measured) {
        return 1;
    }
    // The measured frame period over the stated monitor period, rounded and kept at least 1:
    // stated 1 ms and measured 4.2 ms give 4, while a measured 0.4 ms rounds to 0 and is raised to
    // 1.
    return static_cast<int>(
        std::clamp(std::round(*measured / *stated_), 1.0, double(std::numeric_limits<int>::max())));
}

std::optional<double> SamplePeriod::Seconds() const {
    if (burstDivider_) {
        const std::optional<double> monitor = user_ ? user_ : stated_;
        // A burst uses no measured period; e.g. a stated 1 ms with divider 10 gives 10 ms, and
        // with neither typed nor stated period there is none.
        return monitor ? std::optional(*monitor * *burstDivider_) : std::nullopt;
    }
    if (user_) {
        return user_;
    }
    return stated_ ? std::optional(*stated_ * StatedCallsPerSample()) : MeasuredSeconds();
}

PeriodSource SamplePeriod::Source() const {
    return user_ ? PeriodSource::Typed : stated_ ? PeriodSource::Stated : PeriodSource::Measured;
}

}  // namespace tracelet
