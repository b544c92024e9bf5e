#pragma once

#include "ChannelScaling.h"
#include "Statistics.h"

#include "acquisition/ChannelTrace.h"

#include <cstdint>

namespace tracelet {

// Running numbers Begin..End-1 of a trace's points; empty when Begin == End.
struct SequenceRange {
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;

    bool operator==(const SequenceRange&) const = default;
};

// The points the trace still holds whose X lies between the two bounds (inclusive, either order).
SequenceRange PointsBetween(const ChannelTrace& trace, double fromX, double toX);

// Exact figures of the points in range, every point read once.
Statistics StatisticsOf(const ChannelTrace& trace, SequenceRange range,
                        const ChannelScaling& scaling);

}  // namespace tracelet
