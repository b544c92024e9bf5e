/*
 * Builds an axis's tick marks by choosing round steps in the units the user reads, then mapping
 * each one back into the axis's own units. Plain, Time and Engineering differ only in the linear
 * map and the label function. Time and Engineering fall back to Plain when their map cannot be
 * inverted.
 */
#include "TickMarks.h"

#include "AxisTicks.h"
#include "measure/SiFormat.h"

#include <cmath>

namespace tracelet {

namespace {

// Ticks computed along what the user reads (u = scale * position + shift), placed back on the
// axis's own units.
template <typename LabelOf>
TickMarks Mapped(double min, double span, double scale, double shift, int lengthPixels,
                 int pixelsPerTick, LabelOf labelOf) {
    TickMarks marks;
    // A negative scale swaps the ends, so the lower one is taken. With scale -2, min 0 and span
    // 10, the ends are 0 and -20, and ticks are sought from -20 across 20.
    const double ends[] = {scale * min + shift, scale * (min + span) + shift};
    const double low = std::min(ends[0], ends[1]);
    const AxisTicks ticks =
        AxisTicks::For(low, std::abs(ends[1] - ends[0]), lengthPixels, pixelsPerTick);
    for (const double value : ticks.values) {
        // The inverse map: with a period of 0.001 s, a tick at 0.005 s sits at sample 5.
        marks.positions.push_back((value - shift) / scale);
        marks.labels.push_back(labelOf(ticks, value));
    }
    return marks;
}

}  // namespace

TickMarks TickMarks::Plain(double min, double span, int lengthPixels, int pixelsPerTick) {
    return Mapped(min, span, 1.0, 0.0, lengthPixels, pixelsPerTick,
                  [](const AxisTicks& ticks, double value) { return ticks.Label(value); });
}

TickMarks TickMarks::Time(double min, double span, double periodSeconds, int lengthPixels,
                          int pixelsPerTick) {
    // The negated test also sends NaN to Plain.
    if (!(periodSeconds > 0) || !std::isfinite(periodSeconds)) {
        return Plain(min, span, lengthPixels, pixelsPerTick);
    }
    return Mapped(
        min, span, periodSeconds, 0.0, lengthPixels, pixelsPerTick,
        [](const AxisTicks& ticks, double seconds) { return TimeTickLabel(seconds, ticks.step); });
}

TickMarks TickMarks::Engineering(double min, double span, const ChannelScaling& scaling,
                                 int lengthPixels, int pixelsPerTick) {
    const double slope = scaling.Slope();
    // A zero slope would divide by zero when ticks are mapped back.
    if (slope == 0.0 || !std::isfinite(slope)) {
        return Plain(min, span, lengthPixels, pixelsPerTick);
    }
    return Mapped(min, span, slope, scaling.Offset, lengthPixels, pixelsPerTick,
                  [](const AxisTicks& ticks, double value) { return ticks.Label(value); });
}

}  // namespace tracelet
