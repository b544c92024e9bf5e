#include "SamplePeriod.h"

#include <cmath>

namespace tracelet {

void SamplePeriod::SetUserSeconds(std::optional<double> seconds) {
    user_ = seconds && std::isfinite(*seconds) && *seconds > 0.0 ? seconds : std::nullopt;
}

std::optional<double> SamplePeriod::MeasuredSeconds() const {
    if (const std::optional<double> perSecond = link_.FramesPerSecond();
        perSecond && *perSecond > 0) {
        return 1.0 / *perSecond;
    }
    return std::nullopt;
}

std::optional<double> SamplePeriod::Seconds() const {
    return user_ ? user_ : MeasuredSeconds();
}

}  // namespace tracelet
