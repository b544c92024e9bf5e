/*
 * Paints an XY frame as a picture: Paint lays out the data area, FitRanges derives the axis ranges
 * from the finite points, RasteriseTrace draws grid and trace into an image at device resolution,
 * and PaintAxes draws frame, ticks, labels and titles over it with the painter. The ranges and
 * area_ are shared state set in that order each frame, and Map uses them afterwards.
 */
#include "XyPicture.h"

#include "AxisTicks.h"
#include "DevicePixels.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace tracelet {

namespace {

constexpr int kLeftBand = 62;    // tick labels and the Y title
constexpr int kBottomBand = 34;  // tick labels and the X title
constexpr int kTopMargin = 8;
constexpr int kRightMargin = 14;
constexpr int kTickLength = 4;
constexpr int kTextHeight = 14;
// The pixel spacing passed with each axis's length to AxisTicks::For, both for the grid lines and
// for the tick labels.
constexpr int kXPixelsPerTick = 90;
constexpr int kYPixelsPerTick = 40;
// Room around the points, so the outermost ones do not sit on the frame.
constexpr double kMarginShare = 0.03;

// A range that shows `lo..hi` with a little room on both sides; a single value gets a range of
// its own size around it.
void Widen(double lo, double hi, double& min, double& span) {
    span = hi - lo;
    // A zero span means a single value. Example: lo = hi = 50 gives span 10 and min 45; lo = hi =
    // 0 gives span 1 and min -0.5.
    if (!(span > 0.0)) {
        span = std::max(std::abs(lo) * 0.2, 1.0);
        min = lo - span / 2;
        return;
    }
    // Example: 0..100 becomes min -3 and span 106.
    min = lo - span * kMarginShare;
    span *= 1.0 + 2 * kMarginShare;
}

// Writes the pixels of a line from (x0, y0) to (x1, y1), ends included (Bresenham).
void DrawLine(PixelRows pixels, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    // The error term weighs the remaining x and y distances; each pass steps x, y or both. Nothing
    // is bounds-checked, so callers pass coordinates inside the image, as RasteriseTrace clamps
    // them.
    int error = dx + dy;
    for (;;) {
        // The stride is in bytes per row, so the row is found in bytes before indexing 32-bit
        // pixels.
        reinterpret_cast<std::uint32_t*>(pixels.bits + pixels.stride * y0)[x0] = colour;
        if (x0 == x1 && y0 == y1) {
            return;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

}  // namespace

XyPicture::XyPicture() {
    font_.setPixelSize(11);
}

QPointF XyPicture::Map(double x, double y) const {
    // minX_ maps to the left column and minX_ + spanX_ to the last one; Y is flipped, so minY_
    // lands on the bottom row.
    return {area_.left() + (x - minX_) / spanX_ * (area_.width() - 1),
            area_.top() + (area_.height() - 1) - (y - minY_) / spanY_ * (area_.height() - 1)};
}

void XyPicture::FitRanges(const XyFrame& frame) {
    double loX = INFINITY, hiX = -INFINITY, loY = INFINITY, hiY = -INFINITY;
    const std::size_t count = std::min(frame.x.size(), frame.y.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double x = frame.x[i];
        const double y = frame.y[i];
        if (std::isfinite(x) && std::isfinite(y)) {
            loX = std::min(loX, x);
            hiX = std::max(hiX, x);
            loY = std::min(loY, y);
            hiY = std::max(hiY, y);
        }
    }
    // Only when no point was finite do the bounds stay at their infinite starts.
    if (loX > hiX) {  // no point to show
        loX = loY = 0.0;
        hiX = hiY = 1.0;
    }
    Widen(loX, hiX, minX_, spanX_);
    Widen(loY, hiY, minY_, spanY_);
    if (frame.equalScales && area_.width() > 1 && area_.height() > 1) {
        // One unit per pixel on both axes: the axis with fewer units per pixel grows about its
        // centre.
        const double perPixel =
            std::max(spanX_ / (area_.width() - 1), spanY_ / (area_.height() - 1));
        // Example: an X span of 10 over 101 pixels and a Y span of 2 over 51 pixels give 0.1 units
        // per pixel, so Y grows to a span of 5 and its minimum drops by 1.5.
        minX_ += (spanX_ - perPixel * (area_.width() - 1)) / 2;
        spanX_ = perPixel * (area_.width() - 1);
        minY_ += (spanY_ - perPixel * (area_.height() - 1)) / 2;
        spanY_ = perPixel * (area_.height() - 1);
    }
}

void XyPicture::Paint(QPainter& painter, QSize size, const XyFrame& frame,
                      const PlotPalette& palette) {
    painter.fillRect(QRect(QPoint(0, 0), size), palette.background);
    area_ = QRect(kLeftBand, kTopMargin, size.width() - kLeftBand - kRightMargin,
                  size.height() - kTopMargin - kBottomBand);
    // The mapping divides by width-1 and height-1, so a smaller area gets only the background and
    // the ranges keep the last frame's values.
    if (area_.width() < 2 || area_.height() < 2) {
        return;
    }
    // The ranges need area_ and are used by both steps after it.
    FitRanges(frame);
    const double ratio = DevicePixelsPerPixel(painter);
    RasteriseTrace(frame, palette, ratio);
    painter.drawImage(QRectF(area_), trace_);
    PaintAxes(painter, frame, palette);
}

void XyPicture::RasteriseTrace(const XyFrame& frame, const PlotPalette& palette, double ratio) {
    // Kept at least 2 so that right and bottom, used as divisors, are never zero.
    const QSize device(std::max(2, static_cast<int>(std::lround(area_.width() * ratio))),
                       std::max(2, static_cast<int>(std::lround(area_.height() * ratio))));
    // The image is reused across frames while its size holds.
    if (trace_.size() != device) {
        trace_ = QImage(device, QImage::Format_RGB32);
    }
    trace_.fill(palette.background);
    const double right = device.width() - 1;
    const double bottom = device.height() - 1;
    {
        // The grid on the ticks of both axes.
        QPainter grid(&trace_);
        grid.setPen(palette.grid);
        const AxisTicks xTicks = AxisTicks::For(minX_, spanX_, area_.width(), kXPixelsPerTick);
        for (double value : xTicks.values) {
            const int column = static_cast<int>(std::lround((value - minX_) / spanX_ * right));
            grid.drawLine(column, 0, column, device.height());
        }
        const AxisTicks yTicks = AxisTicks::For(minY_, spanY_, area_.height(), kYPixelsPerTick);
        for (double value : yTicks.values) {
            const int row =
                static_cast<int>(std::lround(bottom - (value - minY_) / spanY_ * bottom));
            grid.drawLine(0, row, device.width(), row);
        }
    }

    const QColor trace = palette.Colour(frame.rgb);
    const QColor back = palette.background;
    std::array<std::uint32_t, kFadeSteps> fade{};
    for (int step = 0; step < kFadeSteps; ++step) {
        // Step k is (k+1)/12 of the way from background to trace colour, so the last step is the
        // full colour.
        const double share = static_cast<double>(step + 1) / kFadeSteps;
        const auto mix = [share](int from, int to) {
            return static_cast<int>(std::lround(from + (to - from) * share));
        };
        fade[static_cast<std::size_t>(step)] =
            qRgb(mix(back.red(), trace.red()), mix(back.green(), trace.green()),
                 mix(back.blue(), trace.blue()));
    }

    const PixelRows pixels{trace_.bits(), trace_.bytesPerLine()};
    const std::size_t count = std::min(frame.x.size(), frame.y.size());
    const double scaleX = right / spanX_;
    const double scaleY = bottom / spanY_;
    bool joined = false;  // the previous point was drawn, so this one joins it
    int lastColumn = 0, lastRow = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = frame.x[i];
        const double y = frame.y[i];
        // A non-finite point breaks the line, so the next point starts afresh.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            joined = false;
            continue;
        }
        const int column =
            static_cast<int>(std::clamp(std::lround((x - minX_) * scaleX), 0l, std::lround(right)));
        const int row = static_cast<int>(
            std::clamp(std::lround(bottom - (y - minY_) * scaleY), 0l, std::lround(bottom)));
        // The oldest points get the faintest step. Example: with 1200 points, points 0..99 use
        // step 0 and 1100..1199 use step 11.
        const std::uint32_t colour = fade[i * kFadeSteps / count];
        if (joined) {
            DrawLine(pixels, lastColumn, lastRow, column, row, colour);
        } else {
            // A point not joined to a previous one is a single pixel.
            DrawLine(pixels, column, row, column, row, colour);
        }
        lastColumn = column;
        lastRow = row;
        joined = true;
    }
    // With the ratio set, drawImage into area_ places one image pixel on each device pixel.
    trace_.setDevicePixelRatio(ratio);
}

void XyPicture::PaintAxes(QPainter& painter, const XyFrame& frame, const PlotPalette& palette) {
    painter.save();
    painter.setFont(font_);
    painter.setPen(palette.text);
    painter.setBrush(Qt::NoBrush);
    // The frame sits one pixel outside the data area on the top and left.
    painter.drawRect(area_.adjusted(-1, -1, 0, 0));

    const int baseline = area_.bottom() + 1;
    const AxisTicks xTicks = AxisTicks::For(minX_, spanX_, area_.width(), kXPixelsPerTick);
    for (double value : xTicks.values) {
        const int column = static_cast<int>(std::lround(Map(value, minY_).x()));
        painter.drawLine(column, baseline, column, baseline + kTickLength);
        painter.drawText(QRect(column - kXPixelsPerTick / 2, baseline + kTickLength,
                               kXPixelsPerTick, kTextHeight),
                         Qt::AlignHCenter | Qt::AlignTop, xTicks.Label(value));
    }
    painter.drawText(
        QRect(area_.left(), baseline + kTickLength + kTextHeight, area_.width(), kTextHeight),
        Qt::AlignHCenter | Qt::AlignTop, frame.xTitle);

    const int line = area_.left() - 1;
    const AxisTicks yTicks = AxisTicks::For(minY_, spanY_, area_.height(), kYPixelsPerTick);
    // The width left of the tick, after the title band and a small gap.
    const int labelWidth = kLeftBand - kTextHeight - kTickLength - 4;
    for (double value : yTicks.values) {
        const int row = static_cast<int>(std::lround(Map(minX_, value).y()));
        painter.drawLine(line - kTickLength, row, line, row);
        painter.drawText(QRect(line - kTickLength - 2 - labelWidth, row - kTextHeight / 2,
                               labelWidth, kTextHeight),
                         Qt::AlignRight | Qt::AlignVCenter, yTicks.Label(value));
    }
    // Along the left edge, reading upwards.
    painter.translate(0, area_.center().y());
    // After the translation, a rectangle centred on x = 0 in rotated coordinates spans the data
    // area's height.
    painter.rotate(-90);
    painter.drawText(QRect(-area_.height() / 2, 0, area_.height(), kTextHeight),
                     Qt::AlignHCenter | Qt::AlignTop, frame.yTitle);
    painter.restore();
}

}  // namespace tracelet
