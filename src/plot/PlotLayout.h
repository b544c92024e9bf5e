#pragma once

#include <QRect>
#include <QSize>

namespace tracelet {

// Where the parts of the plot sit: the visible Y axes stand side by side left of the data area,
// Y axis 0 nearest to it; the derived channels' axes stand right of it, D1 nearest; the X axis
// labels sit below it.
struct PlotLayout {
    static constexpr int kYAxisBandWidth = 64;
    static constexpr int kXAxisBandHeight = 22;
    static constexpr int kMargin = 8;

    // The data area of a plot of `size` showing `visibleYAxes` Y axes on the left and
    // `rightAxes` on the right; empty when nothing fits.
    static QRect DataArea(QSize size, int visibleYAxes, int rightAxes = 0) {
        const int left = kMargin + kYAxisBandWidth * visibleYAxes;
        const int width = size.width() - left - 2 * kMargin - kYAxisBandWidth * rightAxes;
        const int height = size.height() - 2 * kMargin - kXAxisBandHeight;
        if (width <= 0 || height <= 0) {
            return QRect(left, kMargin, 0, 0);
        }
        return QRect(left, kMargin, width, height);
    }
};

}  // namespace tracelet
