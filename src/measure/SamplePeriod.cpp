#include "SamplePeriod.h"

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
        return 1.0 / *perSecond;
    }
    return std::nullopt;
}

std::optional<double> SamplePeriod::Seconds() const {
    return user_ ? user_ : stated_ ? stated_ : MeasuredSeconds();
}

PeriodSource SamplePeriod::Source() const {
    return user_ ? PeriodSource::Typed : stated_ ? PeriodSource::Stated : PeriodSource::Measured;
}

}  // namespace tracelet
