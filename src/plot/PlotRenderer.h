#pragma once

#include "ColumnRuns.h"
#include "DevicePixels.h"
#include "GridRows.h"
#include "MarkerStamps.h"
#include "PlotAxis.h"
#include "PlotPalette.h"
#include "TickMarks.h"
#include "measure/DerivedChannel.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace tracelet {

class ChannelTrace;
class DerivedTraces;
class PlotModel;
struct YAxisLabels;

// Paints the plot: background, grid, axes, the four traces, the derived channels over them (each
// against an axis of its own on the right, fitted to its values in view), the cursor and the
// zoom box. A frame costs about the data area's width per line whatever the traces hold: below
// two samples per pixel column the points in view are joined directly, above it each column of
// samples is one vertical line from its minimum to its maximum, read from the trace's envelope
// or the derived channel's summary. A point without a number leaves a gap.
//
// The frame is drawn at the pixel ratio of the device painted on: a screen with twice the pixels
// gets twice the columns and sharp text, never a picture scaled up. Layout, axes, grid, cursor
// and markers keep their size in logical pixels; traces are one device pixel wide.
class PlotRenderer {
  public:
    PlotRenderer();

    // Paints into a painter covering the model's plot size (logical pixels). The box is the zoom
    // box being dragged, in the painter's logical pixels. Pictures for print take a light palette.
    void Paint(QPainter& painter, const PlotModel& model, const std::optional<QRect>& zoomBox,
               const PlotPalette& palette = PlotPalette::Screen());

  private:
    // The background rows of the data area (`area` in logical pixels) at the frame's ratio.
    void BuildGrid(const QRect& area, const TickMarks& xTicks, const PlotAxis& xAxis,
                   const TickMarks& yTicks, const PlotAxis& yAxis);
    void PaintXAxis(QPainter& painter, const QRect& area, const TickMarks& ticks,
                    const PlotAxis& axis);
    // `title` (the unit, or "raw") runs along the band's outer edge; none when empty.
    void PaintYAxis(QPainter& painter, const QRect& area, int band, int axisIndex,
                    const TickMarks& ticks, const PlotAxis& axis, const QString& title);
    // Seconds when the time axis is on and the period known, else sample numbers.
    static TickMarks XTicks(const PlotModel& model, const QRect& area);
    // Engineering values when the axis's labels have a scaling, else words.
    static TickMarks YTicks(const PlotAxis& axis, const YAxisLabels& labels, const QRect& area);
    // The fitted axes of the derived channels that have numbers in view.
    using DerivedAxes = std::array<std::optional<PlotAxis>, kDerivedCount>;
    // Derived channel k's band right of the data area: its line, ticks and title in its colour.
    void PaintDerivedAxis(QPainter& painter, const QRect& area, int band,
                          const DerivedTraces& derived, std::size_t k,
                          const std::optional<PlotAxis>& axis);
    // Lays a line (a trace or a derived channel) out in device pixels: the raw points in view as
    // polylines (and markers) when there are fewer than two samples per pixel column; otherwise
    // the summary's columns as runs, which the data area's pass writes straight into the frame's
    // pixels (one vertical run per column; a general line drawer would cost several times as
    // much).
    template <typename Line>
    void LayOutLine(const PlotModel& model, const QRect& area, const Line& line);
    // The data area: background, grid and column runs in one pass, then polylines and markers.
    void PaintTraces(QPainter& painter, const PlotModel& model, const QRect& area,
                     const DerivedAxes& axes);
    // The trigger's event line and level line, each with a small flag.
    void PaintTriggerMarks(QPainter& painter, const PlotModel& model, const QRect& area,
                           const DerivedAxes& derivedAxes);
    void PaintFrame(QPainter& painter, const PlotModel& model, const std::optional<QRect>& zoomBox);

    // The frame being painted: device pixels per logical pixel, its size and its pixels (the
    // target's own, or frame_'s when the target does not allow writing them).
    PlotPalette palette_ = PlotPalette::Screen();
    double ratio_ = 1.0;
    QSize deviceSize_;
    PixelRows pixels_{};
    QImage frame_;  // device-sized, painted whole, then copied to the target in one go
    QFont font_;
    MarkerStamps stamps_;
    GridRows grid_;
    std::vector<int> gridColumns_;
    std::vector<int> gridRows_;
    ColumnRuns runs_;
    std::array<std::vector<QPointF>, ColumnRuns::kLayers> polylines_;  // per layer
    // Per layer: where each piece of its polyline starts (a gap ends a piece).
    std::array<std::vector<int>, ColumnRuns::kLayers> segments_;
    std::array<std::vector<QPoint>, 4> markerPoints_;  // per channel
};

}  // namespace tracelet
