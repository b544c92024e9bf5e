#pragma once

#include "measure/ChannelScaling.h"

#include <QString>

#include <vector>

namespace tracelet {

// The tick marks of an axis: where they sit, in the axis's own units (samples along X, words
// along Y), and what each says. A plain axis labels those numbers; a time axis labels seconds
// and a scaled Y axis engineering values, each at round 1-2-5 steps of what it shows.
struct TickMarks {
    std::vector<double> positions;
    std::vector<QString> labels;

    static TickMarks Plain(double min, double span, int lengthPixels, int pixelsPerTick);
    // Samples of `periodSeconds` each, labelled in seconds with SI prefixes.
    static TickMarks Time(double min, double span, double periodSeconds, int lengthPixels,
                          int pixelsPerTick);
    // Words, as the channel reads them (signed or unsigned), through the scaling: the value is
    // linear in the word, so the ticks fall on round engineering values.
    static TickMarks Engineering(double min, double span, const ChannelScaling& scaling,
                                 int lengthPixels, int pixelsPerTick);
};

}  // namespace tracelet
