#pragma once

#include "PlotPalette.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <span>

class QPainter;

namespace tracelet {

// One frame of the XY view: Y against X, point by point, oldest first. NaN in either is a gap.
struct XyFrame {
    std::span<const double> x;
    std::span<const double> y;
    QString xTitle;  // the channel's title and unit, as the axis shows them
    QString yTitle;
    std::uint32_t rgb = 0xFFFFFF;  // the trace's colour on the screen
    bool equalScales = false;
};

// Draws an XY frame with its axes, auto-fitted to the points. The trace is an afterglow: the
// newest points in full colour, older ones in fading steps towards the background. The trace is
// rasterised straight into an image (a line per pair of points), so a frame of 100,000 points
// costs a few milliseconds whatever the painter.
class XyPicture {
  public:
    static constexpr int kFadeSteps = 12;

    XyPicture();

    // Paints the frame into the painter's rectangle (0, 0, size) in logical pixels.
    void Paint(QPainter& painter, QSize size, const XyFrame& frame,
               const PlotPalette& palette = PlotPalette::Screen());

    // The last frame's data area, and where a point lies in it (logical pixels).
    QRect Area() const { return area_; }
    QPointF Map(double x, double y) const;

  private:
    // The axes' ranges: the finite points' bounds, widened where needed to equal units per pixel.
    void FitRanges(const XyFrame& frame);
    void RasteriseTrace(const XyFrame& frame, const PlotPalette& palette, double ratio);
    void PaintAxes(QPainter& painter, const XyFrame& frame, const PlotPalette& palette);

    QFont font_;
    QRect area_;
    double minX_ = 0.0, spanX_ = 1.0, minY_ = 0.0, spanY_ = 1.0;
    QImage trace_;  // the data area at the painter's device pixels
};

}  // namespace tracelet
