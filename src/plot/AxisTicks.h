#pragma once

#include <QString>

#include <vector>

namespace tracelet {

// Tick positions of an axis in steps of 1, 2 or 5 times a power of ten.
struct AxisTicks {
    static constexpr int kMaxTicks = 64;

    double step = 0.0;
    std::vector<double> values;  // at most kMaxTicks, ascending, all within min..min + span

    // About one tick per `pixelsPerTick` along `lengthPixels`; no ticks when the axis cannot
    // be divided (a span too small to tell its ends apart, or no room).
    static AxisTicks For(double min, double span, int lengthPixels, int pixelsPerTick);

    // The label of a tick: whole numbers without decimals, fractions with as many decimals as
    // the step needs, and exponent notation for very large or very small values.
    QString Label(double value) const;
};

}  // namespace tracelet
