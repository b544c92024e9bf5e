/*
 * Maps an X interval onto the running numbers of the points a trace still holds, and accumulates
 * the words of such a range into statistics through a channel scaling.
 */
#include "TraceStatistics.h"

#include <algorithm>
#include <cmath>

namespace tracelet {

SequenceRange PointsBetween(const ChannelTrace& trace, double fromX, double toX) {
    const auto held = static_cast<double>(trace.FirstSequence());
    const auto appended = static_cast<double>(trace.AppendedSinceClear());
    if (std::isnan(fromX) || std::isnan(toX) || trace.GetCount() == 0) {
        return {};
    }
    const double firstX = trace.SequenceX(0);
    // Bounds clamped to the points held before they become integers, so no value can overflow.
    const double begin = std::clamp(std::ceil(std::min(fromX, toX) - firstX), held, appended);
    // The X of a point is firstX plus its running number. With firstX 0, fromX 10.2 and toX 14.9
    // this gives begin ceil(10.2) = 11 and end floor(14.9) + 1 = 15, so points 11..14, both ends
    // then clamped to what is held.
    const double end = std::clamp(std::floor(std::max(fromX, toX) - firstX) + 1.0, held, appended);
    if (end <= begin) {
        return {};
    }
    return {static_cast<std::uint64_t>(begin), static_cast<std::uint64_t>(end)};
}

Statistics StatisticsOf(const ChannelTrace& trace, SequenceRange range,
                        const ChannelScaling& scaling) {
    // Raw words are summed and the scaling is applied once, in Result; an empty range gives the
    // result for no points.
    WordSums sums(scaling.Reading());
    if (range.End > range.Begin) {
        for (const auto piece : trace.Pieces(range.Begin, range.End)) {
            sums.Add(piece);
        }
    }
    return sums.Result(scaling);
}

}  // namespace tracelet
