#pragma once

namespace tracelet {

class ChannelTrace;

// How the X axis maps onto the pixel columns of the data area.
struct XPixelMapping {
    double min;
    double span;
    int left;
    int width;

    // The whole pixel column that shows x (kept finite, so differences stay exact).
    double Column(double x) const;
    // The X shown at a (possibly fractional) column.
    double XAtColumn(double column) const { return min + span * (column - left) / width; }
};

// The trace's value at x as the data cursor reads it, its words read as the trace reads them
// (signed or unsigned): 0 outside the points held; the point's Y when x hits it; otherwise the
// straight line between the two neighbouring points, taken in whole pixel columns, and the
// right-hand point's Y when they share a column.
double TraceValueAt(const ChannelTrace& trace, double x, const XPixelMapping& mapping);

}  // namespace tracelet
