#pragma once

#include "AxisTicks.h"
#include "ColumnRuns.h"
#include "MarkerStamps.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace tracelet {

class ChannelTrace;
class PlotAxis;
class PlotModel;

// Paints the plot: background, grid, axes, the four traces, the cursor and the zoom box. A frame
// costs about the data area's width per trace whatever the traces hold: below two samples per
// pixel column the points in view are joined directly, above it each column of samples is one
// vertical line from its minimum to its maximum, read from the trace's envelope.
class PlotRenderer {
  public:
    PlotRenderer();

    // Paints into a painter covering the model's plot size. The box is the zoom box being
    // dragged, in the painter's pixels.
    void Paint(QPainter& painter, const PlotModel& model, const std::optional<QRect>& zoomBox);

  private:
    void PaintGrid(QPainter& painter, const QRect& area, const AxisTicks& xTicks,
                   const PlotAxis& xAxis, const AxisTicks& yTicks, const PlotAxis& yAxis);
    void PaintXAxis(QPainter& painter, const QRect& area, const AxisTicks& ticks,
                    const PlotAxis& axis);
    void PaintYAxis(QPainter& painter, const QRect& area, int band, int axisIndex,
                    const AxisTicks& ticks, const PlotAxis& axis);
    // Raw points in view as a polyline (and markers) when there are fewer than two samples per
    // pixel column; otherwise the envelope's columns, written straight into the frame's pixels
    // (one vertical run per column; a general line drawer would cost several times as much).
    void PaintTrace(QPainter& painter, const PlotModel& model, const ChannelTrace& trace);
    void PaintTraces(QPainter& painter, const PlotModel& model);
    void PaintFrame(QPainter& painter, const PlotModel& model, const std::optional<QRect>& zoomBox);

    QImage frame_;  // painted whole, then copied to the target in one go
    uchar* frameBits_ = nullptr;
    qsizetype frameStride_ = 0;
    QFont font_;
    MarkerStamps stamps_;
    std::vector<QPointF> points_;
    ColumnRuns runs_;
    std::vector<QPoint> gridPoints_;
    std::array<std::vector<QPoint>, 4> markerPoints_;  // per channel
};

}  // namespace tracelet
