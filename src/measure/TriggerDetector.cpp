/*
 * Turns trigger settings into the detector's compare thresholds: which edges to report, the level,
 * and the arming points that the hysteresis sets below and above it. For a word source the
 * thresholds are moved into word units through the channel scaling. Each configure call restarts
 * the arming state.
 */
#include "measure/TriggerDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracelet {

void TriggerDetector::SetEdges(const TriggerSettings& settings) {
    // Either reports both edges.
    reportRising_ = settings.Edge != TriggerEdge::Falling;
    reportFalling_ = settings.Edge != TriggerEdge::Rising;
}

void TriggerDetector::SetThresholds(double level, double hysteresis) {
    if (!std::isfinite(level) || !std::isfinite(hysteresis)) {
        // A flat or broken scaling, or a level without a number: nothing ever arms.
        above_ = std::numeric_limits<double>::infinity();
        // No value read is below -infinity or at least +infinity, and NaN fails every compare, so
        // neither edge ever arms.
        risingArm_ = -std::numeric_limits<double>::infinity();
        fallingArm_ = std::numeric_limits<double>::infinity();
    } else {
        above_ = level;
        risingArm_ = level - hysteresis;
        fallingArm_ = level + hysteresis;
    }
    Restart();
}

void TriggerDetector::Configure(const TriggerSettings& settings, const ChannelScaling& scaling) {
    SetEdges(settings);
    const double slope = scaling.Slope();
    sign_ = slope < 0.0 ? -1 : 1;
    reading_ = scaling.Reading();
    // In the words' own units, turned around with a negative slope.
    const double magnitude = std::abs(slope);
    // Example: level 2.5, offset 0.5 and slope -0.01 give a threshold of 200, compared against the
    // reading with its sign turned by sign_ = -1. Dividing by the magnitude keeps the hysteresis
    // non-negative.
    SetThresholds((settings.Level - scaling.Offset) / magnitude,
                  std::max(settings.Hysteresis, 0.0) / magnitude);
}

void TriggerDetector::ConfigureValues(const TriggerSettings& settings) {
    SetEdges(settings);
    sign_ = 1;
    reading_ = {};
    SetThresholds(settings.Level, std::max(settings.Hysteresis, 0.0));
}

}  // namespace tracelet
