/*
 * Reads a trace's value under the data cursor. A binary search finds the first sample at or after
 * x, and the value between that sample and the one before it is interpolated in whole pixel
 * columns through XPixelMapping::Column.
 */
#include "CursorValues.h"

#include "acquisition/ChannelTrace.h"

#include <algorithm>
#include <cmath>

namespace tracelet {

double XPixelMapping::Column(double x) const {
    constexpr double kLimit = 1e15;
    const double column = std::floor(left + (x - min) * width / span);
    // NaN becomes column 0 and infinities clamp to ±1e15, a range in which doubles still hold
    // whole numbers exactly.
    return std::isnan(column) ? 0.0 : std::clamp(column, -kLimit, kLimit);
}

double TraceValueAt(const ChannelTrace& trace, double x, const XPixelMapping& mapping) {
    const std::int32_t count = trace.GetCount();
    if (count == 0 || std::isnan(x) || x < trace.GetDataX(0) || x > trace.GetDataX(count - 1)) {
        return 0.0;
    }
    // First index whose X is not below x; X grows along the index.
    std::int32_t low = 0;
    std::int32_t high = count - 1;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (trace.GetDataX(middle) < x) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const double xi = trace.GetDataX(low);
    const double yi = trace.ReadWord(trace.Sample(low));
    // low is 0 only when x equals the first point's X, since x is not below it.
    if (xi == x || low == 0) {
        return yi;
    }
    const double columnOfX = mapping.Column(x);
    const double columnI = mapping.Column(xi);
    const double columnBefore = mapping.Column(trace.GetDataX(low - 1));
    // These cases read the right-hand Y, and they also keep the division below from dividing by
    // zero.
    if (columnBefore == columnI || columnOfX == columnI) {
        return yi;
    }
    const double yBefore = trace.ReadWord(trace.Sample(low - 1));
    // E.g. the point before in column 10 with Y 8, the point at low in column 14 with Y 0, and x
    // in column 12: 0 + (12 - 14) * (8 - 0) / (10 - 14) = 4.
    return yi + (columnOfX - columnI) * (yBefore - yi) / (columnBefore - columnI);
}

}  // namespace tracelet
