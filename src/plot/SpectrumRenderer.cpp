/*
 * Paints a spectrum picture into a rectangle. Fixed margins give the data area, and AmplitudeRange
 * together with the bin width gives two linear maps from frequency and amplitude to pixels. The
 * grid, tick labels, titles and curves are all drawn through those maps. Curves are clipped to the
 * data area. A curve with more bins than the area has columns draws one vertical line per column
 * instead of one segment per bin. DataArea and BinAt are static so the view can hit-test the mouse
 * with the same margins and rounding.
 */
#include "SpectrumRenderer.h"

#include "AxisMapping.h"
#include "AxisTicks.h"
#include "PlotColors.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tracelet {

namespace {

// The left margin holds the Y labels and the rotated title; the bottom one holds the X labels and
// the frequency title.
constexpr int kLeftMargin = 64;
constexpr int kRightMargin = 14;
constexpr int kTopMargin = 10;
constexpr int kBottomMargin = 36;
constexpr int kPixelsPerXTick = 90;
constexpr int kPixelsPerYTick = 40;
// Below a peak a single-precision transform sees about 140 dB; a little more shows its floor.
constexpr double kDecibelDepth = 160.0;
// The decibel top is rounded up to a multiple of this.
constexpr double kDecibelStep = 20.0;

}  // namespace

SpectrumRenderer::SpectrumRenderer() {
    font_.setPixelSize(11);
}

QRect SpectrumRenderer::DataArea(const QRect& area) {
    return area.adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

std::optional<std::size_t> SpectrumRenderer::BinAt(const QRect& dataArea, std::size_t bins, int x) {
    // Fewer than two bins or columns would leave a zero divisor below.
    if (bins < 2 || dataArea.width() < 2 || x < dataArea.left() || x > dataArea.right()) {
        return std::nullopt;
    }
    const double share = static_cast<double>(x - dataArea.left()) / (dataArea.width() - 1);
    // Linear, so the left edge is bin 0 and the right edge the last bin, rounded to the nearest.
    // With width 101 and 11 bins, x = left + 15 gives share 0.15, then 1.5, which rounds to bin 2.
    return static_cast<std::size_t>(std::lround(share * static_cast<double>(bins - 1)));
}

std::pair<double, double> SpectrumRenderer::AmplitudeRange(const SpectrumPicture& picture) {
    // In decibels the start is far below any value, so all-negative curves still find their
    // largest; linear amplitudes start at 0.
    double largest = picture.decibels ? -1e300 : 0.0;
    for (const SpectrumCurve& curve : picture.curves) {
        for (const float value : curve.values) {
            largest = std::max(largest, static_cast<double>(value));
        }
    }
    if (picture.decibels) {
        // The top is one dB above the largest, rounded up to a step: -3 dB gives 0 and a range of
        // -160 to 0, while 19.5 gives 40 and -120 to 40. With no values the top is 0.
        const double top =
            largest > -1e300 ? std::ceil((largest + 1.0) / kDecibelStep) * kDecibelStep : 0.0;
        return {top - kDecibelDepth, top};
    }
    // The linear range has 10% headroom; all-zero or empty curves get 0 to 1, so the span never
    // vanishes.
    return {0.0, largest > 0.0 ? largest * 1.1 : 1.0};
}

void SpectrumRenderer::Paint(QPainter& painter, const QRect& area,
                             const SpectrumPicture& picture) const {
    painter.fillRect(area, PlotColors::Background());
    const QRect data = DataArea(area);
    if (data.width() < 2 || data.height() < 2) {
        return;
    }
    painter.save();
    painter.setFont(font_);
    const std::size_t bins = picture.Bins();
    // With under two bins, 1.0 keeps the X scale's divisor nonzero.
    const double lastFrequency = bins > 1 ? static_cast<double>(bins - 1) * picture.binWidth : 1.0;
    const auto [low, high] = AmplitudeRange(picture);
    const AxisMapping x{static_cast<double>(data.left()), (data.width() - 1) / lastFrequency, 0.0};
    // The scale is negative because pixel rows grow downward while amplitudes grow upward.
    const AxisMapping y{static_cast<double>(data.bottom()), -(data.height() - 1) / (high - low),
                        low};

    // Grid and labels.
    const AxisTicks xTicks = AxisTicks::For(0.0, lastFrequency, data.width(), kPixelsPerXTick);
    const AxisTicks yTicks = AxisTicks::For(low, high - low, data.height(), kPixelsPerYTick);
    const QFontMetrics metrics(font_);
    for (const double tick : xTicks.values) {
        const int px = static_cast<int>(std::lround(x(tick)));
        painter.setPen(QPen(PlotColors::Grid(), 1, Qt::DotLine));
        painter.drawLine(px, data.top(), px, data.bottom());
        painter.setPen(PlotColors::Silver());
        const QString label = xTicks.Label(tick);
        // Centred under the tick, 4 px below the data area.
        painter.drawText(px - metrics.horizontalAdvance(label) / 2,
                         data.bottom() + 4 + metrics.ascent(), label);
    }
    for (const double tick : yTicks.values) {
        const int py = static_cast<int>(std::lround(y(tick)));
        painter.setPen(QPen(PlotColors::Grid(), 1, Qt::DotLine));
        painter.drawLine(data.left(), py, data.right(), py);
        painter.setPen(PlotColors::Silver());
        const QString label = yTicks.Label(tick);
        painter.drawText(data.left() - 6 - metrics.horizontalAdvance(label),
                         py + metrics.ascent() / 2, label);
    }
    painter.setPen(PlotColors::Silver());
    // Shrunk by one so a 1 px outline's right and bottom edges land on the area's last pixels.
    painter.drawRect(data.adjusted(0, 0, -1, -1));
    painter.drawText(
        QRect(data.left(), area.bottom() - metrics.height(), data.width(), metrics.height()),
        Qt::AlignCenter, picture.frequencyTitle);
    painter.save();
    // Moves to the left edge and turns a quarter turn back, so the amplitude title reads upward,
    // centred on the data area.
    painter.translate(area.left() + metrics.height(), data.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-data.height() / 2, -metrics.height(), data.height(), metrics.height()),
                     Qt::AlignCenter, picture.amplitudeTitle);
    painter.restore();

    // Curves, clipped to the data area.
    painter.setClipRect(data);
    const auto pixelY = [&](double value) {
        // Far-out values are held one pixel beyond the area, which keeps the coordinates finite;
        // the clip hides the overshoot.
        return std::clamp(y(value), static_cast<double>(data.top()) - 1.0,
                          static_cast<double>(data.bottom()) + 1.0);
    };
    std::vector<QLineF> lines;
    for (const SpectrumCurve& curve : picture.curves) {
        lines.clear();
        painter.setPen(QPen(curve.colour, 1));
        const std::size_t count = curve.values.size();
        if (count < 2) {
            continue;
        }
        const auto width = static_cast<std::size_t>(data.width());
        // At most one bin per column: each pair of neighbouring bins is one segment.
        if (count <= width) {
            for (std::size_t k = 1; k < count; ++k) {
                lines.emplace_back(
                    x(static_cast<double>(k - 1) * picture.binWidth), pixelY(curve.values[k - 1]),
                    x(static_cast<double>(k) * picture.binWidth), pixelY(curve.values[k]));
            }
        } else {
            // A column takes the bins whose nearest column it is (as BinAt finds them); its line
            // reaches the last value of the column before, so the curve stays joined.
            std::size_t first = 0;
            std::optional<double> previous;
            for (std::size_t column = 0; column < width && first < count; ++column) {
                const std::size_t halves = 2 * (width - 1);
                const std::size_t end =
                    std::min(count, ((2 * column + 1) * (count - 1) + halves - 1) / halves);
                const auto [smallest, largest] = std::minmax_element(
                    curve.values.begin() + static_cast<std::ptrdiff_t>(first),
                    curve.values.begin() + static_cast<std::ptrdiff_t>(std::max(end, first + 1)));
                const double px = data.left() + static_cast<double>(column);
                double top = pixelY(*largest);
                double bottom = pixelY(*smallest);
                // The line is stretched to the previous column's last value so neighbouring
                // columns meet.
                if (previous) {
                    top = std::min(top, *previous);
                    bottom = std::max(bottom, *previous);
                }
                lines.emplace_back(px, bottom, px, top);
                previous = pixelY(curve.values[std::max(end, first + 1) - 1]);
                first = std::max(end, first + 1);
            }
        }
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    painter.restore();
}

}  // namespace tracelet
