#include "PlotRenderer.h"

#include "DevicePixels.h"
#include "PlotLayout.h"
#include "PlotModel.h"
#include "Truncate.h"
#include "YAxisLabels.h"
#include "measure/Measurement.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace tracelet {

namespace {

constexpr int kXPixelsPerTick = 110;
constexpr int kYPixelsPerTick = 40;
constexpr int kTickLength = 4;
constexpr int kTriggerFlagPixels = 11;
constexpr int kTitlePixels = 13;
// A raw polyline is cut this far outside the data area (and its points' Y kept within as far),
// so that the numbers handed to the painter stay small.
constexpr double kOutsidePixels = 1e5;

// Maps axis values onto pixel positions of the data area.
struct AxisMapping {
    double origin;  // pixel of the axis' Min
    double scale;   // pixels per unit, negative for Y (up is smaller pixels)
    double min;

    double operator()(double value) const { return origin + (value - min) * scale; }
};

// Clamped into lo..hi, and NaN (from an axis at the limits of double) to lo.
double Bounded(double value, double lo, double hi) {
    return std::isnan(value) ? lo : std::clamp(value, lo, hi);
}

AxisMapping XPixels(const PlotAxis& axis, const QRect& area) {
    return {static_cast<double>(area.left()), area.width() / axis.Span(), axis.Min()};
}

AxisMapping YPixels(const PlotAxis& axis, const QRect& area) {
    return {static_cast<double>(area.top() + area.height()), -area.height() / axis.Span(),
            axis.Min()};
}

}  // namespace

PlotRenderer::PlotRenderer() {
    font_.setPixelSize(11);
}

void PlotRenderer::Paint(QPainter& target, const PlotModel& model,
                         const std::optional<QRect>& zoomBox, const PlotPalette& palette) {
    const QSize size = model.PlotSize();
    if (size.isEmpty()) {
        return;
    }
    palette_ = palette;
    ratio_ = DevicePixelsPerPixel(target);
    deviceSize_ = DevicePixels(QRect(QPoint(0, 0), size), ratio_).size();
    stamps_.SetStyle(ratio_, palette_);
    // Straight into the target's pixels where it allows, which saves copying a whole frame.
    if (const std::optional<PixelRows> pixels = WritablePixels(target, ratio_, deviceSize_)) {
        pixels_ = *pixels;
        target.save();
        PaintFrame(target, model, zoomBox);
        target.restore();
        return;
    }
    if (frame_.size() != deviceSize_) {
        frame_ = QImage(deviceSize_, QImage::Format_RGB32);
    }
    frame_.setDevicePixelRatio(ratio_);
    // Taken before the painter starts, so that no later detach can move the pixels under it.
    pixels_ = {frame_.bits(), frame_.bytesPerLine()};
    {
        QPainter painter(&frame_);
        PaintFrame(painter, model, zoomBox);
    }
    // At the device's own ratio: copied pixel for pixel.
    target.drawImage(QPointF(0, 0), frame_);
}

void PlotRenderer::PaintFrame(QPainter& painter, const PlotModel& model,
                              const std::optional<QRect>& zoomBox) {
    const QRect area = model.DataArea();
    const QRect deviceArea = DevicePixels(area, ratio_);
    // Grid and traces in device pixels.
    const QTransform devicePixels = QTransform::fromScale(1.0 / ratio_, 1.0 / ratio_);
    painter.save();
    painter.setWorldTransform(devicePixels, true);
    // The data area is written whole by the trace pass; only the rest needs the background.
    for (const QRect& rect : QRegion(QRect(QPoint(0, 0), deviceSize_)).subtracted(deviceArea)) {
        painter.fillRect(rect, palette_.background);
    }
    painter.restore();
    if (area.isEmpty()) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font_);

    const PlotAxis& xAxis = model.XAxis();
    const TickMarks xTicks = XTicks(model, area);
    std::array<YAxisLabels, PlotModel::kYAxisCount> labels;
    bool engineering = false;
    for (int axis = 0; axis < PlotModel::kYAxisCount; ++axis) {
        if (model.YAxis(axis).Visible()) {
            labels[static_cast<std::size_t>(axis)] = YAxisLabels::Of(model, axis);
            engineering = engineering || labels[static_cast<std::size_t>(axis)].scaling;
        }
    }
    int gridAxis = 0;
    while (gridAxis < PlotModel::kYAxisCount - 1 && !model.YAxis(gridAxis).Visible()) {
        ++gridAxis;
    }
    const PlotAxis& gridYAxis = model.YAxis(gridAxis);
    const TickMarks gridYTicks =
        YTicks(gridYAxis, labels[static_cast<std::size_t>(gridAxis)], area);
    PaintXAxis(painter, area, xTicks, xAxis);
    int band = 0;
    for (int axis = 0; axis < PlotModel::kYAxisCount; ++axis) {
        const PlotAxis& yAxis = model.YAxis(axis);
        if (!yAxis.Visible()) {
            continue;
        }
        const YAxisLabels& axisLabels = labels[static_cast<std::size_t>(axis)];
        // Titles only beside an axis of engineering values; the plain plot has none.
        PaintYAxis(painter, area, band++, axis,
                   axis == gridAxis ? gridYTicks : YTicks(yAxis, axisLabels, area), yAxis,
                   engineering ? axisLabels.title : QString());
    }

    BuildGrid(area, xTicks, xAxis, gridYTicks, gridYAxis);
    painter.save();
    painter.setWorldTransform(devicePixels, true);
    painter.setClipRect(deviceArea);
    PaintTraces(painter, model, deviceArea);
    painter.restore();

    if (model.GetTriggerMarks()) {
        PaintTriggerMarks(painter, model, area);
    }

    if (model.GetCursorActive()) {
        painter.save();
        painter.setClipRect(area);
        const int column = ToPixel(model.CursorColumn());
        painter.setPen(palette_.Cursor());
        painter.drawLine(column, area.top(), column, area.bottom());
        painter.restore();
    }

    if (zoomBox) {
        painter.setPen(QPen(palette_.Cursor(), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(zoomBox->normalized());
    }
}

void PlotRenderer::PaintTriggerMarks(QPainter& painter, const PlotModel& model, const QRect& area) {
    const TriggerMarks& marks = *model.GetTriggerMarks();
    painter.save();
    painter.setClipRect(area);
    painter.setPen(QPen(palette_.Trigger(), 1, Qt::DashLine));
    // A small flag names each line, so it is not taken for a trace or the cursor.
    const auto flag = [&](int x, int y) {
        const QRect box(x, y, kTriggerFlagPixels, kTriggerFlagPixels);
        painter.fillRect(box, palette_.Trigger());
        painter.save();
        painter.setPen(palette_.background);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("T"));
        painter.restore();
    };
    if (marks.eventX) {
        const double x = XPixels(model.XAxis(), area)(*marks.eventX);
        if (x >= area.left() && x <= area.right()) {
            const int column = ToPixel(x);
            painter.drawLine(column, area.top(), column, area.bottom());
            flag(column - kTriggerFlagPixels / 2, area.top());
        }
    }
    if (marks.level) {
        const PlotAxis& axis = model.YAxisOf(model.Traces()[marks.channel]);
        const double y = YPixels(axis, area)(*marks.level);
        if (y >= area.top() && y <= area.bottom()) {
            const int row = ToPixel(y);
            painter.drawLine(area.left(), row, area.right(), row);
            flag(area.right() - kTriggerFlagPixels, row - kTriggerFlagPixels / 2);
        }
    }
    painter.restore();
}

TickMarks PlotRenderer::XTicks(const PlotModel& model, const QRect& area) {
    const PlotAxis& axis = model.XAxis();
    const Measurement* measurement = model.GetMeasurement();
    const std::optional<double> period =
        measurement != nullptr ? measurement->TimeAxisPeriod() : std::nullopt;
    return period ? TickMarks::Time(axis.Min(), axis.Span(), *period, area.width(), kXPixelsPerTick)
                  : TickMarks::Plain(axis.Min(), axis.Span(), area.width(), kXPixelsPerTick);
}

TickMarks PlotRenderer::YTicks(const PlotAxis& axis, const YAxisLabels& labels, const QRect& area) {
    return labels.scaling
               ? TickMarks::Engineering(axis.Min(), axis.Span(), *labels.scaling, area.height(),
                                        kYPixelsPerTick)
               : TickMarks::Plain(axis.Min(), axis.Span(), area.height(), kYPixelsPerTick);
}

void PlotRenderer::BuildGrid(const QRect& area, const TickMarks& xTicks, const PlotAxis& xAxis,
                             const TickMarks& yTicks, const PlotAxis& yAxis) {
    // On the logical pixels of the axes' tick marks, scaled: the grid looks as it does at ratio 1.
    const auto device = [this](int logical) {
        return static_cast<int>(std::floor(logical * ratio_));
    };
    gridColumns_.clear();
    const AxisMapping x = XPixels(xAxis, area);
    for (double value : xTicks.positions) {
        gridColumns_.push_back(device(ToPixel(x(value))));
    }
    gridRows_.clear();
    const AxisMapping y = YPixels(yAxis, area);
    for (double value : yTicks.positions) {
        gridRows_.push_back(device(ToPixel(y(value))));
    }
    grid_.Build(DevicePixels(area, ratio_), gridColumns_, gridRows_,
                std::max(1, static_cast<int>(std::lround(ratio_))), palette_.background.rgb(),
                palette_.grid.rgb());
}

void PlotRenderer::PaintXAxis(QPainter& painter, const QRect& area, const TickMarks& ticks,
                              const PlotAxis& axis) {
    const int baseline = area.bottom() + 1;
    painter.setPen(palette_.text);
    painter.drawLine(area.left(), baseline, area.right(), baseline);
    const AxisMapping x = XPixels(axis, area);
    const int textHeight = PlotLayout::kXAxisBandHeight - kTickLength;
    for (std::size_t i = 0; i < ticks.positions.size(); ++i) {
        const int column = ToPixel(x(ticks.positions[i]));
        painter.drawLine(column, baseline, column, baseline + kTickLength);
        painter.drawText(QRect(column - kXPixelsPerTick / 2, baseline + kTickLength,
                               kXPixelsPerTick, textHeight),
                         Qt::AlignHCenter | Qt::AlignTop, ticks.labels[i]);
    }
}

void PlotRenderer::PaintYAxis(QPainter& painter, const QRect& area, int band, int axisIndex,
                              const TickMarks& ticks, const PlotAxis& axis, const QString& title) {
    const int line = area.left() - 1 - band * PlotLayout::kYAxisBandWidth;
    painter.setPen(palette_.YAxisLine(axisIndex));
    painter.drawLine(line, area.top(), line, area.bottom());
    if (!title.isEmpty()) {
        // Along the band's outer edge, reading upwards, as axis titles do.
        painter.save();
        painter.setPen(palette_.YAxisLabel(axisIndex));
        painter.translate(line - PlotLayout::kYAxisBandWidth + 1, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-area.height() / 2, 0, area.height(), kTitlePixels),
                         Qt::AlignHCenter | Qt::AlignTop, title);
        painter.restore();
    }
    const AxisMapping y = YPixels(axis, area);
    const int textWidth = PlotLayout::kYAxisBandWidth - kTickLength - 3;
    for (std::size_t i = 0; i < ticks.positions.size(); ++i) {
        const int row = ToPixel(y(ticks.positions[i]));
        painter.setPen(palette_.YAxisLine(axisIndex));
        painter.drawLine(line - kTickLength, row, line, row);
        painter.setPen(palette_.YAxisLabel(axisIndex));
        painter.drawText(QRect(line - kTickLength - 2 - textWidth, row - 8, textWidth, 16),
                         Qt::AlignRight | Qt::AlignVCenter, ticks.labels[i]);
    }
}

void PlotRenderer::PaintTraces(QPainter& painter, const PlotModel& model, const QRect& area) {
    runs_.Reset(area.left(), area.width());
    for (std::size_t channel = 0; channel < 4; ++channel) {
        polylines_[channel].clear();
        markerPoints_[channel].clear();
    }
    for (const ChannelTrace& trace : model.Traces()) {
        if (trace.Visible()) {
            LayOutTrace(model, area, trace);
        }
    }
    runs_.Fill(pixels_.bits, pixels_.stride, grid_,
               {palette_.Trace(0).rgb(), palette_.Trace(1).rgb(), palette_.Trace(2).rgb(),
                palette_.Trace(3).rgb()});
    for (int channel = 0; channel < 4; ++channel) {
        const std::vector<QPointF>& points = polylines_[static_cast<std::size_t>(channel)];
        painter.setPen(palette_.Trace(channel));
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
    const int half = stamps_.HalfSize();
    for (int channel = 0; channel < 4; ++channel) {
        const QImage& stamp = stamps_.ForChannel(channel);
        for (const QPoint& point : markerPoints_[static_cast<std::size_t>(channel)]) {
            painter.drawImage(point.x() - half, point.y() - half, stamp);
        }
    }
}

void PlotRenderer::LayOutTrace(const PlotModel& model, const QRect& area,
                               const ChannelTrace& trace) {
    const std::uint64_t first = trace.FirstSequence();
    const std::uint64_t end = trace.AppendedSinceClear();
    if (first == end) {
        return;
    }
    const PlotAxis& xAxis = model.XAxis();
    const AxisMapping x = XPixels(xAxis, area);
    const AxisMapping y = YPixels(model.YAxisOf(trace), area);

    // The points in view plus one on each side, as sample numbers.
    const double firstX = trace.SequenceX(0);
    auto clampSequence = [&](double sequence) {
        if (!(sequence > static_cast<double>(first))) {
            return first;
        }
        if (sequence >= static_cast<double>(end - 1)) {
            return end - 1;
        }
        return static_cast<std::uint64_t>(sequence);
    };
    const std::uint64_t low = clampSequence(std::floor(xAxis.Min() - firstX) - 1);
    const std::uint64_t high = clampSequence(std::ceil(xAxis.Max() - firstX) + 1);

    const int channel = trace.ChannelIndex();
    std::vector<QPoint>& markers = markerPoints_[static_cast<std::size_t>(channel)];
    const double samplesPerColumn = xAxis.Span() / area.width();
    if (samplesPerColumn < 2.0) {
        std::vector<QPointF>& points = polylines_[static_cast<std::size_t>(channel)];
        const double yLow = area.top() - kOutsidePixels;
        const double yHigh = area.bottom() + kOutsidePixels;
        const double xLow = area.left() - kOutsidePixels;
        const double xHigh = area.right() + kOutsidePixels;
        // Lines are cut where they cross these X values rather than having their ends moved
        // in, so that zoomed in between two samples the line keeps its true height.
        const double outside = kOutsidePixels * xAxis.Span() / area.width();
        const double cutLow = xAxis.Min() - outside;
        const double cutHigh = xAxis.Max() + outside;
        auto add = [&](double xValue, double yValue) {
            points.emplace_back(Bounded(x(xValue), xLow, xHigh), Bounded(y(yValue), yLow, yHigh));
        };
        for (std::uint64_t s = low; s <= high; ++s) {
            const double xValue = trace.SequenceX(s);
            const double yValue = trace.ReadWord(trace.SampleAtSequence(s));
            if (s > low) {
                const double xBefore = trace.SequenceX(s - 1);
                const double yBefore = trace.ReadWord(trace.SampleAtSequence(s - 1));
                for (double cut : {cutLow, cutHigh}) {
                    if (xBefore < cut && xValue > cut) {
                        add(cut,
                            yBefore + (yValue - yBefore) * (cut - xBefore) / (xValue - xBefore));
                    }
                }
            }
            if (xValue >= cutLow && xValue <= cutHigh) {
                add(xValue, yValue);
                if (trace.MarkersVisible()) {
                    markers.emplace_back(ToPixel(points.back().x() + 0.5),
                                         ToPixel(points.back().y() + 0.5));
                }
            }
        }
    } else {
        // Columns of whole samples on fixed sample numbers, so that scrolling moves them
        // without changing what falls into each. Their size is a multiple of the largest
        // envelope bucket that is at most an eighth of it, so their ends fall on bucket edges.
        constexpr double kLargestColumn = 1e15;
        const double wanted = std::min(std::floor(samplesPerColumn), kLargestColumn);
        double bucket = 1;
        while (bucket * 64 <= wanted) {
            bucket *= 8;
        }
        const auto samples = static_cast<std::uint64_t>(std::floor(wanted / bucket) * bucket);
        bool joined = false;
        int previousTop = 0;
        int previousBottom = 0;
        for (std::uint64_t column = low - low % samples; column <= high; column += samples) {
            const std::uint64_t begin = std::max(column, first);
            const std::uint64_t stop = std::min(column + samples, end);
            const SampleRange range = trace.MinMax(begin, stop);
            const int pixel = ToPixel(x(trace.SequenceX(column) + (samples - 1) / 2.0));
            const int top = ToPixel(y(trace.ReadWord(range.max)));
            const int bottom = ToPixel(y(trace.ReadWord(range.min)));
            // Joined to the column before, so that steps stay connected.
            runs_.Add(channel, pixel, joined ? std::min(top, previousBottom) : top,
                      joined ? std::max(bottom, previousTop) : bottom);
            if (trace.MarkersVisible()) {
                markers.emplace_back(pixel, top);
                markers.emplace_back(pixel, bottom);
            }
            joined = true;
            previousTop = top;
            previousBottom = bottom;
            if (stop == end) {
                break;
            }
        }
    }
}

}  // namespace tracelet
