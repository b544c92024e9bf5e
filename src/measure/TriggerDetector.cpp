#include "measure/TriggerDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracelet {
namespace {

// Beyond any word value in either reading and either direction, so clamping keeps the compares
// exact while the conversion to int stays defined.
constexpr double kBeyondWords = 1e6;

std::int32_t Ceiling(double value) {
    return static_cast<std::int32_t>(std::ceil(std::clamp(value, -kBeyondWords, kBeyondWords)));
}

}  // namespace

void TriggerDetector::Configure(const TriggerSettings& settings, const ChannelScaling& scaling) {
    const double slope = scaling.Slope();
    sign_ = slope < 0.0 ? -1 : 1;
    reading_ = scaling.Reading();
    reportRising_ = settings.Edge != TriggerEdge::Falling;
    reportFalling_ = settings.Edge != TriggerEdge::Rising;
    const double magnitude = std::abs(slope);
    const double level = (settings.Level - scaling.Offset) / magnitude;
    const double hysteresis = std::max(settings.Hysteresis, 0.0) / magnitude;
    if (!std::isfinite(level) || !std::isfinite(hysteresis)) {
        // A flat or broken scaling has no crossings: nothing ever arms.
        above_ = std::numeric_limits<std::int32_t>::max();
        risingArm_ = std::numeric_limits<std::int32_t>::min();
        fallingArm_ = std::numeric_limits<std::int32_t>::max();
    } else {
        // For whole values, value >= ceil(x) is value >= x and value < ceil(x) is value < x.
        above_ = Ceiling(level);
        risingArm_ = Ceiling(level - hysteresis);
        fallingArm_ = Ceiling(level + hysteresis);
    }
    Restart();
}

}  // namespace tracelet
