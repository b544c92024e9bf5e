/*
 * Draws one frame of the plot: the background around the data area, the X axis, the visible left Y
 * axes in bands and fitted right-hand axes for derived channels, then the grid and traces in
 * device pixels, and finally trigger marks, cursor and zoom box on top. Paint chooses between
 * writing straight into the target's pixels and writing into a reused frame image, and PaintFrame
 * then runs the passes in a fixed order, because runs_.Fill takes the grid that BuildGrid
 * prepares. LayOutLine lays out each trace in one of two ways: as polylines when fewer than two
 * samples fall on a pixel column, or otherwise as one min/max run per column. The grid, runs,
 * polylines and marker lists are cleared and refilled on each frame, so their storage is kept
 * between frames.
 */
#include "PlotRenderer.h"

#include "AxisMapping.h"
#include "DevicePixels.h"
#include "PlotLayout.h"
#include "PlotModel.h"
#include "Truncate.h"
#include "YAxisLabels.h"
#include "measure/DerivedTraces.h"
#include "measure/Measurement.h"

#include <QPainter>
#include <QRegion>

#include <cmath>
#include <limits>
#include <utility>

namespace tracelet {

namespace {

// Target spacing of tick marks along each axis, in pixels; the X value is also the width of each X
// tick label's box.
constexpr int kXPixelsPerTick = 110;
constexpr int kYPixelsPerTick = 40;
// kTickLength is a tick's length in pixels, kTriggerFlagPixels the side of a trigger flag's
// square, and kTitlePixels the height of a rotated axis title's strip.
constexpr int kTickLength = 4;
constexpr int kTriggerFlagPixels = 11;
constexpr int kTitlePixels = 13;
// A raw polyline is cut this far outside the data area (and its points' Y kept within as far),
// so that the numbers handed to the painter stay small.
constexpr double kOutsidePixels = 1e5;
// A derived channel's axis shows its values in view with this share of their span free above
// and below; a flat line gets a span of this share of its value.
constexpr double kFittedMarginShare = 0.05;
constexpr double kFlatSpanShare = 0.2;

// Clamped into lo..hi, and NaN (from an axis at the limits of double) to lo.
double Bounded(double value, double lo, double hi) {
    return std::isnan(value) ? lo : std::clamp(value, lo, hi);
}

// Pixels run rightwards from the area's left edge at width / span pixels per axis unit, counted
// from the axis minimum.
AxisMapping XPixels(const PlotAxis& axis, const QRect& area) {
    return {static_cast<double>(area.left()), area.width() / axis.Span(), axis.Min()};
}

// Screen rows grow downwards, so the scale is negative and the origin is the area's lower edge
// (top + height), which puts the axis minimum at the bottom.
AxisMapping YPixels(const PlotAxis& axis, const QRect& area) {
    return {static_cast<double>(area.top() + area.height()), -area.height() / axis.Span(),
            axis.Min()};
}

// The running numbers of the points in view plus one on each side, within first..end-1.
std::pair<std::uint64_t, std::uint64_t> SequencesInView(const PlotAxis& xAxis, double firstX,
                                                        std::uint64_t first, std::uint64_t end) {
    // A sequence number is taken as its X less the X of sequence 0. The negated test also sends
    // NaN to first. With firstX 0, first 0, end 15 and an axis of 10.3..20.7, the result is 9 and
    // 14 (22 is clamped to end - 1).
    auto clampSequence = [&](double sequence) {
        if (!(sequence > static_cast<double>(first))) {
            return first;
        }
        if (sequence >= static_cast<double>(end - 1)) {
            return end - 1;
        }
        return static_cast<std::uint64_t>(sequence);
    };
    return {clampSequence(std::floor(xAxis.Min() - firstX) - 1),
            clampSequence(std::ceil(xAxis.Max() - firstX) + 1)};
}

// A trace as the layout reads it: words as the trace reads them, its envelope for columns.
struct TraceLine {
    const ChannelTrace& trace;
    AxisMapping y;

    std::uint64_t First() const { return trace.FirstSequence(); }
    std::uint64_t End() const { return trace.AppendedSinceClear(); }
    double X(std::uint64_t sequence) const { return trace.SequenceX(sequence); }
    double Value(std::uint64_t sequence) const {
        return trace.ReadWord(trace.SampleAtSequence(sequence));
    }
    std::pair<double, double> Range(std::uint64_t begin, std::uint64_t end) const {
        const SampleRange range = trace.MinMax(begin, end);
        return {trace.ReadWord(range.min), trace.ReadWord(range.max)};
    }
    // The layer is the channel index, so each of the four channels draws into its own layer and
    // colour.
    int Layer() const { return trace.ChannelIndex(); }
    bool Markers() const { return trace.MarkersVisible(); }
    double PixelY(double value) const { return y(value); }
};

// A derived channel as the layout reads it: the points of the traces, its own values and summary,
// the layer over the four traces.
struct DerivedLine {
    const DerivedTraces& derived;
    std::size_t k;
    const ChannelTrace& points;
    AxisMapping y;

    // Sequence numbers and X positions come from the trace passed as points, so a derived value
    // shares the X of its sample.
    std::uint64_t First() const { return points.FirstSequence(); }
    std::uint64_t End() const { return points.AppendedSinceClear(); }
    double X(std::uint64_t sequence) const { return points.SequenceX(sequence); }
    double Value(std::uint64_t sequence) const { return derived.Value(k, sequence); }
    std::pair<double, double> Range(std::uint64_t begin, std::uint64_t end) const {
        const Extent<double> range = derived.MinMax(k, begin, end);
        return {range.Min, range.Max};
    }
    // Derived layers follow the four channel layers, which is also where PaintTraces puts their
    // colours.
    int Layer() const { return static_cast<int>(kChannelCount + k); }
    bool Markers() const { return false; }
    double PixelY(double value) const { return y(value); }
};

// A derived channel's axis, fitted to its numbers in view with a little room at both ends;
// nothing when it has none there.
std::optional<PlotAxis> FittedAxis(const PlotModel& model, const DerivedTraces& derived,
                                   std::size_t k) {
    // Sequence numbers come from channel 0's trace, the same one DerivedLine takes its X from, so
    // the fit covers the points that are drawn.
    const ChannelTrace& points = model.Traces()[0];
    const std::uint64_t first = points.FirstSequence();
    const std::uint64_t end = points.AppendedSinceClear();
    if (first == end) {
        return std::nullopt;
    }
    // high is the last sequence in view, so it is passed as high + 1, an exclusive end.
    const auto [low, high] = SequencesInView(model.XAxis(), points.SequenceX(0), first, end);
    const Extent<double> range = derived.MinMax(k, low, high + 1);
    // An empty extent gives no axis; PaintTraces then skips the channel, and PaintDerivedAxis
    // draws its line and title without ticks.
    if (range.IsEmpty()) {
        return std::nullopt;
    }
    // A flat line sits in the middle of a span that shows its value's size.
    const double span = range.Max > range.Min ? range.Max - range.Min
                                              : std::max(std::abs(range.Max) * kFlatSpanShare, 1.0);
    // With values 3..7 the span is 4 and the margin is 0.2, which gives an axis that starts at 2.8
    // and spans 4.4, up to 7.2.
    const double margin = span * kFittedMarginShare;
    // Halving each end before adding keeps the sum from overflowing near the limits of double.
    const double middle = range.Min / 2 + range.Max / 2;
    const double min = range.Max > range.Min ? range.Min - margin : middle - span / 2;
    PlotAxis axis(DerivedName(k), min, span + 2 * margin, true);
    return axis;
}

}  // namespace

PlotRenderer::PlotRenderer() {
    // The size used for axis labels and titles; PaintFrame sets this font on whatever painter it
    // is given.
    font_.setPixelSize(11);
}

void PlotRenderer::Paint(QPainter& target, const PlotModel& model,
                         const std::optional<QRect>& zoomBox, const PlotPalette& palette) {
    const QSize size = model.PlotSize();
    // An empty plot size draws nothing, not even the background.
    if (size.isEmpty()) {
        return;
    }
    // The palette, ratio and device size are kept as members because the passes below read them.
    palette_ = palette;
    ratio_ = DevicePixelsPerPixel(target);
    deviceSize_ = DevicePixels(QRect(QPoint(0, 0), size), ratio_).size();
    stamps_.SetStyle(ratio_, palette_);
    // Straight into the target's pixels where it allows, which saves copying a whole frame.
    if (const std::optional<PixelRows> pixels = WritablePixels(target, ratio_, deviceSize_)) {
        pixels_ = *pixels;
        // The caller's painter is restored afterwards, since PaintFrame changes its render hint,
        // font, pen and brush.
        target.save();
        PaintFrame(target, model, zoomBox);
        target.restore();
        return;
    }
    // The frame is reallocated only when the device size changes; otherwise the one from the last
    // call is reused.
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
    // With no data area, only the background is drawn.
    if (area.isEmpty()) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font_);

    const PlotAxis& xAxis = model.XAxis();
    const TickMarks xTicks = XTicks(model, area);
    std::array<YAxisLabels, PlotModel::kYAxisCount> labels;
    // If any visible axis shows engineering values, every visible axis gets its title.
    bool engineering = false;
    for (int axis = 0; axis < PlotModel::kYAxisCount; ++axis) {
        if (model.YAxis(axis).Visible()) {
            labels[static_cast<std::size_t>(axis)] = YAxisLabels::Of(model, axis);
            engineering = engineering || labels[static_cast<std::size_t>(axis)].scaling;
        }
    }
    // The grid follows the first visible Y axis; when no axis before the last one is visible, the
    // last is taken, whether or not it is visible.
    int gridAxis = 0;
    while (gridAxis < PlotModel::kYAxisCount - 1 && !model.YAxis(gridAxis).Visible()) {
        ++gridAxis;
    }
    const PlotAxis& gridYAxis = model.YAxis(gridAxis);
    // These ticks are reused when the grid axis itself is painted, so its labels and the grid rows
    // match.
    const TickMarks gridYTicks =
        YTicks(gridYAxis, labels[static_cast<std::size_t>(gridAxis)], area);
    PaintXAxis(painter, area, xTicks, xAxis);
    // Each visible axis takes the next band outwards to the left, so hidden axes leave no empty
    // band.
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

    DerivedAxes derivedAxes;
    if (const DerivedTraces* derived = model.GetDerived()) {
        // Each defined derived channel takes the next band to the right; its fitted axis is kept
        // for the trace and trigger passes.
        int rightBand = 0;
        for (std::size_t k = 0; k < kDerivedCount; ++k) {
            if (derived->Defined(k)) {
                derivedAxes[k] = FittedAxis(model, *derived, k);
                PaintDerivedAxis(painter, area, rightBand++, *derived, k, derivedAxes[k]);
            }
        }
    }

    // The grid is built before the traces because runs_.Fill in PaintTraces takes it.
    BuildGrid(area, xTicks, xAxis, gridYTicks, gridYAxis);
    painter.save();
    painter.setWorldTransform(devicePixels, true);
    painter.setClipRect(deviceArea);
    PaintTraces(painter, model, deviceArea, derivedAxes);
    painter.restore();

    // Trigger marks, cursor and zoom box come after the traces so that they are drawn over them.
    if (model.GetTriggerMarks()) {
        PaintTriggerMarks(painter, model, area, derivedAxes);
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
        // Normalized so that a box dragged upwards or leftwards still has a positive size.
        painter.drawRect(zoomBox->normalized());
    }
}

void PlotRenderer::PaintTriggerMarks(QPainter& painter, const PlotModel& model, const QRect& area,
                                     const DerivedAxes& derivedAxes) {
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
    // The event line and its flag are drawn only when the event's X lies in the data area; the
    // flag is centred on the line at the area's top.
    if (marks.eventX) {
        const double x = XPixels(model.XAxis(), area)(*marks.eventX);
        if (x >= area.left() && x <= area.right()) {
            const int column = ToPixel(x);
            painter.drawLine(column, area.top(), column, area.bottom());
            flag(column - kTriggerFlagPixels / 2, area.top());
        }
    }
    // A derived source's level lies on its own axis, which exists while the channel is defined.
    const PlotAxis* axis = nullptr;
    // A channel's level uses that trace's Y axis and a derived source uses its fitted axis; with
    // no fitted axis (nothing in view), no level line is drawn.
    if (marks.channel < kChannelCount) {
        axis = &model.YAxisOf(model.Traces()[marks.channel]);
    } else if (const std::optional<PlotAxis>& derived =
                   derivedAxes[marks.channel - kChannelCount]) {
        axis = &*derived;
    }
    if (marks.level && axis != nullptr) {
        const double y = YPixels(*axis, area)(*marks.level);
        if (y >= area.top() && y <= area.bottom()) {
            const int row = ToPixel(y);
            painter.drawLine(area.left(), row, area.right(), row);
            // The level's flag sits at the area's right edge, centred on the line.
            flag(area.right() - kTriggerFlagPixels, row - kTriggerFlagPixels / 2);
        }
    }
    painter.restore();
}

TickMarks PlotRenderer::XTicks(const PlotModel& model, const QRect& area) {
    const PlotAxis& axis = model.XAxis();
    const Measurement* measurement = model.GetMeasurement();
    // Time labels are used only when the measurement reports a time axis period; otherwise the
    // labels are plain numbers.
    const std::optional<double> period =
        measurement != nullptr ? measurement->TimeAxisPeriod() : std::nullopt;
    return period ? TickMarks::Time(axis.Min(), axis.Span(), *period, area.width(), kXPixelsPerTick)
                  : TickMarks::Plain(axis.Min(), axis.Span(), area.width(), kXPixelsPerTick);
}

TickMarks PlotRenderer::YTicks(const PlotAxis& axis, const YAxisLabels& labels, const QRect& area) {
    // Engineering ticks need the labels' scaling; without it the ticks are plain.
    return labels.scaling
               ? TickMarks::Engineering(axis.Min(), axis.Span(), *labels.scaling, area.height(),
                                        kYPixelsPerTick)
               : TickMarks::Plain(axis.Min(), axis.Span(), area.height(), kYPixelsPerTick);
}

void PlotRenderer::BuildGrid(const QRect& area, const TickMarks& xTicks, const PlotAxis& xAxis,
                             const TickMarks& yTicks, const PlotAxis& yAxis) {
    // On the logical pixels of the axes' tick marks, scaled: the grid looks as it does at ratio 1.
    const auto device = [this](int logical) {
        // Flooring after scaling puts a tick at logical pixel 101 with ratio 1.5 on device column
        // 151.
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
    // Grid lines are as thick as the rounded ratio, at least one pixel: ratio 1.5 gives 2, ratio
    // 1.25 gives 1.
    grid_.Build(DevicePixels(area, ratio_), gridColumns_, gridRows_,
                std::max(1, static_cast<int>(std::lround(ratio_))), palette_.background.rgb(),
                palette_.grid.rgb());
}

void PlotRenderer::PaintXAxis(QPainter& painter, const QRect& area, const TickMarks& ticks,
                              const PlotAxis& axis) {
    // The axis line lies just below the data area's last row.
    const int baseline = area.bottom() + 1;
    painter.setPen(palette_.text);
    painter.drawLine(area.left(), baseline, area.right(), baseline);
    const AxisMapping x = XPixels(axis, area);
    const int textHeight = PlotLayout::kXAxisBandHeight - kTickLength;
    for (std::size_t i = 0; i < ticks.positions.size(); ++i) {
        const int column = ToPixel(x(ticks.positions[i]));
        painter.drawLine(column, baseline, column, baseline + kTickLength);
        // Each label is centred below its tick in a box as wide as the target tick spacing.
        painter.drawText(QRect(column - kXPixelsPerTick / 2, baseline + kTickLength,
                               kXPixelsPerTick, textHeight),
                         Qt::AlignHCenter | Qt::AlignTop, ticks.labels[i]);
    }
}

void PlotRenderer::PaintYAxis(QPainter& painter, const QRect& area, int band, int axisIndex,
                              const TickMarks& ticks, const PlotAxis& axis, const QString& title) {
    // Band 0 sits just left of the data area, and each further band lies one band width further
    // out.
    const int line = area.left() - 1 - band * PlotLayout::kYAxisBandWidth;
    painter.setPen(palette_.YAxisLine(axisIndex));
    painter.drawLine(line, area.top(), line, area.bottom());
    if (!title.isEmpty()) {
        // Along the band's outer edge, reading upwards, as axis titles do.
        painter.save();
        painter.setPen(palette_.YAxisLabel(axisIndex));
        // After the -90 degree turn, the text strip spans kTitlePixels rightwards from the band's
        // outer edge and is centred on the area's height.
        painter.translate(line - PlotLayout::kYAxisBandWidth + 1, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-area.height() / 2, 0, area.height(), kTitlePixels),
                         Qt::AlignHCenter | Qt::AlignTop, title);
        painter.restore();
    }
    const AxisMapping y = YPixels(axis, area);
    // The label box ends 2 pixels left of the tick and is 16 pixels high around the tick's row;
    // its width leaves room for the tick and that gap.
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

void PlotRenderer::PaintDerivedAxis(QPainter& painter, const QRect& area, int band,
                                    const DerivedTraces& derived, std::size_t k,
                                    const std::optional<PlotAxis>& axis) {
    const DerivedChannel& channel = derived.Channels()[k];
    const QColor colour = palette_.Colour(channel.Rgb);
    // Band 0 sits just right of the data area, and each further band lies one band width further
    // out.
    const int line = area.right() + 1 + band * PlotLayout::kYAxisBandWidth;
    painter.save();
    painter.setPen(colour);
    painter.drawLine(line, area.top(), line, area.bottom());
    // The title and unit along the band's outer edge, reading upwards as the left axes' titles.
    const QString title =
        channel.Unit.isEmpty()
            ? DerivedTitle(derived.Channels(), k)
            : QStringLiteral("%1 (%2)").arg(DerivedTitle(derived.Channels(), k), channel.Unit);
    painter.save();
    // Translated to kTitlePixels inside the band's outer edge, the turned strip ends exactly at
    // that edge.
    painter.translate(line + PlotLayout::kYAxisBandWidth - kTitlePixels, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-area.height() / 2, 0, area.height(), kTitlePixels),
                     Qt::AlignHCenter | Qt::AlignTop, title);
    painter.restore();
    // The line and title are drawn even without a fitted axis; ticks and labels only with one.
    if (axis) {
        const TickMarks ticks =
            TickMarks::Plain(axis->Min(), axis->Span(), area.height(), kYPixelsPerTick);
        const AxisMapping y = YPixels(*axis, area);
        // The label width leaves room for the tick, the title strip and a small gap.
        const int textWidth = PlotLayout::kYAxisBandWidth - kTickLength - kTitlePixels - 3;
        for (std::size_t i = 0; i < ticks.positions.size(); ++i) {
            const int row = ToPixel(y(ticks.positions[i]));
            painter.drawLine(line, row, line + kTickLength, row);
            painter.drawText(QRect(line + kTickLength + 2, row - 8, textWidth, 16),
                             Qt::AlignLeft | Qt::AlignVCenter, ticks.labels[i]);
        }
    }
    painter.restore();
}

void PlotRenderer::PaintTraces(QPainter& painter, const PlotModel& model, const QRect& area,
                               const DerivedAxes& axes) {
    // All layout lists start empty on each frame; LayOutLine fills them per layer and they are
    // drawn below.
    runs_.Reset(area.left(), area.width());
    for (std::size_t layer = 0; layer < ColumnRuns::kLayers; ++layer) {
        polylines_[layer].clear();
        segments_[layer].clear();
    }
    for (auto& markers : markerPoints_) {
        markers.clear();
    }
    for (const ChannelTrace& trace : model.Traces()) {
        if (trace.Visible()) {
            LayOutLine(model, area, TraceLine{trace, YPixels(model.YAxisOf(trace), area)});
        }
    }
    // Colours are indexed by layer: channels 0..3 first, then the derived channels.
    std::array<QRgb, ColumnRuns::kLayers> colours{};
    for (int channel = 0; channel < 4; ++channel) {
        colours[static_cast<std::size_t>(channel)] = palette_.Trace(channel).rgb();
    }
    if (const DerivedTraces* derived = model.GetDerived()) {
        for (std::size_t k = 0; k < kDerivedCount; ++k) {
            if (axes[k]) {
                LayOutLine(model, area,
                           DerivedLine{*derived, k, model.Traces()[0], YPixels(*axes[k], area)});
            }
            // A derived channel's colour is set even when it has no fitted axis, and so no line.
            colours[kChannelCount + k] = palette_.Colour(derived->Channels()[k].Rgb).rgb();
        }
    }
    // The column runs are written straight into the pixels taken in Paint, given the grid built
    // earlier; the polylines and markers are then drawn over them with the painter.
    runs_.Fill(pixels_.bits, pixels_.stride, grid_, colours);
    for (std::size_t layer = 0; layer < ColumnRuns::kLayers; ++layer) {
        const std::vector<QPointF>& points = polylines_[layer];
        const std::vector<int>& starts = segments_[layer];
        painter.setPen(QColor::fromRgb(colours[layer]));
        // Each segment is drawn as a separate polyline, so the gap left by a non-finite value
        // stays undrawn.
        for (std::size_t segment = 0; segment < starts.size(); ++segment) {
            const int begin = starts[segment];
            const int end =
                segment + 1 < starts.size() ? starts[segment + 1] : static_cast<int>(points.size());
            painter.drawPolyline(points.data() + begin, end - begin);
        }
    }
    const int half = stamps_.HalfSize();
    for (int channel = 0; channel < 4; ++channel) {
        const QImage& stamp = stamps_.ForChannel(channel);
        for (const QPoint& point : markerPoints_[static_cast<std::size_t>(channel)]) {
            // Each marker stamp is centred on its point.
            painter.drawImage(point.x() - half, point.y() - half, stamp);
        }
    }
}

template <typename Line>
void PlotRenderer::LayOutLine(const PlotModel& model, const QRect& area, const Line& line) {
    const std::uint64_t first = line.First();
    const std::uint64_t end = line.End();
    if (first == end) {
        return;
    }
    const PlotAxis& xAxis = model.XAxis();
    const AxisMapping x = XPixels(xAxis, area);
    // Sequences are read from one before the view to one after it, so the line runs on past both
    // edges.
    const auto [low, high] = SequencesInView(xAxis, line.X(0), first, end);

    const auto layer = static_cast<std::size_t>(line.Layer());
    // At fewer than two samples per pixel column, the samples are joined as lines; from two on,
    // each column is drawn as one vertical run from its minimum to its maximum.
    const double samplesPerColumn = xAxis.Span() / area.width();
    if (samplesPerColumn < 2.0) {
        std::vector<QPointF>& points = polylines_[layer];
        std::vector<int>& starts = segments_[layer];
        const double yLow = area.top() - kOutsidePixels;
        const double yHigh = area.bottom() + kOutsidePixels;
        const double xLow = area.left() - kOutsidePixels;
        const double xHigh = area.right() + kOutsidePixels;
        // Lines are cut where they cross these X values rather than having their ends moved
        // in, so that zoomed in between two samples the line keeps its true height.
        const double outside = kOutsidePixels * xAxis.Span() / area.width();
        const double cutLow = xAxis.Min() - outside;
        const double cutHigh = xAxis.Max() + outside;
        // A point without a number (NaN, infinity) ends the line; the next one starts another.
        bool open = false;
        auto add = [&](double xValue, double yValue) {
            if (!open) {
                starts.push_back(static_cast<int>(points.size()));
                open = true;
            }
            points.emplace_back(Bounded(x(xValue), xLow, xHigh),
                                Bounded(line.PixelY(yValue), yLow, yHigh));
        };
        double xBefore = 0.0;
        double yBefore = std::numeric_limits<double>::quiet_NaN();
        // yBefore keeps the non-finite value, so no cut point is interpolated from it to the next
        // sample.
        for (std::uint64_t s = low; s <= high; ++s) {
            const double xValue = line.X(s);
            const double yValue = line.Value(s);
            if (!std::isfinite(yValue)) {
                open = false;
                yBefore = yValue;
                continue;
            }
            if (std::isfinite(yBefore)) {
                // A step that crosses a cut gets a point at the cut with a linearly interpolated
                // height, so the part inside the cuts is drawn at its true height.
                for (double cut : {cutLow, cutHigh}) {
                    if (xBefore < cut && xValue > cut) {
                        add(cut,
                            yBefore + (yValue - yBefore) * (cut - xBefore) / (xValue - xBefore));
                    }
                }
            }
            // Points beyond the cuts are skipped; the interpolated cut points stand in for them.
            if (xValue >= cutLow && xValue <= cutHigh) {
                add(xValue, yValue);
                if (line.Markers()) {
                    markerPoints_[layer].emplace_back(ToPixel(points.back().x() + 0.5),
                                                      ToPixel(points.back().y() + 0.5));
                }
            }
            xBefore = xValue;
            yBefore = yValue;
        }
    } else {
        // Columns of whole samples on fixed sample numbers, so that scrolling moves them
        // without changing what falls into each. Their size is a multiple of the largest
        // envelope bucket that is at most an eighth of it, so their ends fall on bucket edges.
        constexpr double kLargestColumn = 1e15;
        // At 100 samples per column the bucket stops at 8 (8 * 64 > 100) and columns hold 96
        // samples; below 64 the bucket stays 1 and columns hold the floor of the samples per
        // column.
        const double wanted = std::min(std::floor(samplesPerColumn), kLargestColumn);
        double bucket = 1;
        while (bucket * 64 <= wanted) {
            bucket *= 8;
        }
        const auto samples = static_cast<std::uint64_t>(std::floor(wanted / bucket) * bucket);
        bool joined = false;
        int previousTop = 0;
        int previousBottom = 0;
        // Columns start on multiples of the column size, at or below the first sequence in view;
        // the first and last columns are trimmed to the trace's bounds.
        for (std::uint64_t column = low - low % samples; column <= high; column += samples) {
            const std::uint64_t begin = std::max(column, first);
            const std::uint64_t stop = std::min(column + samples, end);
            const auto [min, max] = line.Range(begin, stop);
            // The negated test also catches a NaN at either end.
            if (!(min <= max)) {
                // No number in the column: a gap, and the next column starts afresh.
                joined = false;
            } else {
                // Each column is drawn at the pixel of its middle sample.
                const int pixel = ToPixel(x(line.X(column) + (samples - 1) / 2.0));
                const int top = ToPixel(line.PixelY(max));
                const int bottom = ToPixel(line.PixelY(min));
                // Joined to the column before, so that steps stay connected.
                runs_.Add(line.Layer(), pixel, joined ? std::min(top, previousBottom) : top,
                          joined ? std::max(bottom, previousTop) : bottom);
                if (line.Markers()) {
                    markerPoints_[layer].emplace_back(pixel, top);
                    markerPoints_[layer].emplace_back(pixel, bottom);
                }
                joined = true;
                previousTop = top;
                previousBottom = bottom;
            }
            // The column that reaches the trace's end is the last one.
            if (stop == end) {
                break;
            }
        }
    }
}

}  // namespace tracelet
