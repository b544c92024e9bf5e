#pragma once

#include "ChannelScaling.h"

#include <optional>

namespace tracelet {

// The measuring choices a user makes once and expects back at the next start, kept in
// tracelet.ini. The defaults show raw words against sample numbers, as the plain program does.
struct MeasureSettings {
    ChannelScalings Scalings;
    bool TimeAxis = false;
    std::optional<double> UserPeriodSeconds;

    bool operator==(const MeasureSettings&) const = default;
};

}  // namespace tracelet
