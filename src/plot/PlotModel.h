#pragma once

#include "CursorValues.h"
#include "PlotAxis.h"
#include "acquisition/ChannelTrace.h"
#include "acquisition/ChannelTraces.h"

#include <QObject>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

namespace tracelet {

class DerivedTraces;
class Measurement;

enum class MouseMode { Scroll, Zoom };

// What the trigger shows on the plot: the event's X and the level, as a word on the Y axis the
// source channel is drawn against; each only when there is one.
struct TriggerMarks {
    std::size_t channel = 0;  // CH1..CH4, then the derived channels
    std::optional<double> eventX;
    // The level as the source's Y axis holds it: a word for CH1..CH4, the value for a derived one.
    std::optional<double> level;

    bool operator==(const TriggerMarks&) const = default;
};

// Which axes a mouse gesture moves: Shift locks a drag to one direction.
enum class GestureAxes { Both, XOnly, YOnly };

// A Y range: Min and Span as an axis holds them.
struct YRange {
    double min;
    double span;

    bool operator==(const YRange&) const = default;
};

// The plot without its painting: one X axis and four Y axes, their tracking of appended points,
// zooming, the mouse and tool modes, the data area's geometry and the data cursor.
//
// Tracking moves the axes silently on every append (a span that grows still raises its
// span-change signal); whoever appends asks the widget for a repaint. Every other change of the
// view raises ViewChanged.
class PlotModel : public QObject, private AppendListener {
    Q_OBJECT
  public:
    static constexpr int kYAxisCount = 4;
    static constexpr double kInitialXSpan = 50000.0;
    static constexpr double kFullYMin = -40000.0;
    static constexpr double kFullYSpan = 80000.0;
    // The margin the full range keeps below and above the words: -32768..32767 become
    // -40000..40000.
    static constexpr double kFullYMarginBelow = 7232.0;
    static constexpr double kFullYMarginAbove = 7233.0;
    // Markers are 2 pixels wide each side of their point; tracking keeps them whole.
    static constexpr double kMarkerHalfPixels = 2.0;

    explicit PlotModel(ChannelTraces& traces, QObject* parent = nullptr);
    ~PlotModel() override;

    ChannelTraces& Traces() { return traces_; }
    const ChannelTraces& Traces() const { return traces_; }

    const PlotAxis& XAxis() const { return xAxis_; }
    const PlotAxis& YAxis(int axis) const { return yAxes_[static_cast<std::size_t>(axis)]; }
    // The Y axis a trace is drawn against (axis 0 for an unknown name).
    const PlotAxis& YAxisOf(const ChannelTrace& trace) const;

    void SetXMin(double min);
    void SetXSpan(double span);
    void SetYMin(int axis, double min);
    void SetYSpan(int axis, double span);
    void SetYVisible(int axis, bool visible);
    // Markers on or off on all four traces.
    void SetMarkersVisible(bool visible);
    // Draws CH`channel + 1` against Y axis `axis` (0..3). Every axis that showed its full range
    // shows the new one (see FullYRange).
    void DrawTraceAgainst(std::size_t channel, int axis);
    // The range that shows every word of the traces drawn against the axis and of its own
    // channel, with the margins the plain program keeps around signed words: -40000..40000 for
    // signed words, -7232..72768 for unsigned ones, -40000..72768 for both.
    YRange FullYRange(int axis) const;
    void ZoomX(double factor);
    void ZoomY(int axis, double factor);
    // X axis over the first and last points of the visible traces that hold points; nothing
    // changes when there are none or they all stand at one X.
    void ZoomToFit();

    void DisableAllTracking();
    void EnableAllTracking();
    // The X axis alone: a held trigger picture stands still while the Y axes still follow.
    void SetXTracking(bool enabled) { xAxis_.SetTrackingEnabled(enabled); }
    // Shows min..min + span as tracking does, without the signals of a user's span change.
    void ShowXRange(double min, double span);

    void SetTriggerMarks(const std::optional<TriggerMarks>& marks);
    const std::optional<TriggerMarks>& GetTriggerMarks() const { return triggerMarks_; }

    // The plot component's toolbar actions.
    void DoButtonClickPause();
    void DoButtonClickResume();
    void DoButtonClickZoomIn();
    void DoButtonClickZoomOut();
    void DoButtonClickScrollAxesMode();
    void DoButtonClickZoomAxesMode();
    void DoButtonClickSelect();
    void DoButtonClickZoomBox();
    void DoButtonClickCursor();
    bool GetCursorActive() const { return cursorActive_; }

    MouseMode GetMouseMode() const { return mouseMode_; }
    bool SelectMode() const { return selectMode_; }
    bool ZoomBoxMode() const { return zoomBoxMode_; }

    // Geometry: the widget tells its size; the data area follows from it and the visible Y axes.
    void SetPlotSize(QSize size);

    // The measuring state the axes and their labels follow (time axis, channel scaling); none:
    // samples and signed words, as the plain program shows them. An unsigned channel's words
    // are drawn as 0..65535, and an axis that showed its full range takes the new one.
    void SetMeasurement(const Measurement* measurement);
    const Measurement* GetMeasurement() const { return measurement_; }
    // The derived channels drawn over the traces, each against an axis of its own right of the
    // data area; none: the four traces alone.
    void SetDerived(const DerivedTraces* derived);
    const DerivedTraces* GetDerived() const { return derived_; }
    // The derived channels in use, each with an axis band.
    int DerivedAxisCount() const;
    QSize PlotSize() const { return size_; }
    QRect DataArea() const { return dataArea_; }
    int VisibleYAxisCount() const;
    XPixelMapping XMapping() const;

    // The data cursor: its pointer as a percentage of the data area's width (kept in 0..100),
    // and the cursor values of the four traces for that pointer.
    double CursorPointer() const { return cursorPointer_; }
    void SetCursorPointer(double percent);
    // Column of the pointer in widget pixels (fractional).
    double CursorColumn() const;
    // Computes CursorX and CursorY of every trace, hidden ones too; skipped without a data area.
    void ComputeCursorValues();

    // Mouse gestures. Fractions are of the data area's width or height, positive to the right
    // and upwards; a moved axis stops tracking.
    void DragScroll(double xFraction, double yFraction, GestureAxes axes);
    void DragZoom(double xFraction, double yFraction, GestureAxes axes);
    void WheelScroll(double notches);
    void WheelZoom(double notches);
    // The zoom box from (left, top) to (right, bottom) in widget pixels; only a box drawn from
    // its upper-left to its lower-right corner counts. Returns whether it was applied.
    bool ApplyZoomBox(const QPoint& from, const QPoint& to);
    static bool IsZoomBox(const QPoint& from, const QPoint& to) {
        return to.x() > from.x() && to.y() > from.y();
    }

    // Value under a widget pixel of the data area.
    double XAtPixel(double x) const;
    double YAtPixel(int axis, double y) const;

  signals:
    void XAxisSpanChanged();
    void YAxisSpanChanged(int axis);
    void ViewChanged();
    void ModesChanged();

  private:
    // Each trace reads its words as its channel's scaling says.
    void FollowWordReading();
    // Axes that showed their full range of `before` show the current one, without a pause: the
    // user changed what the axis holds, not the view.
    void KeepFullRanges(const std::array<YRange, 4>& before);
    std::array<YRange, 4> FullYRanges() const;

    const Measurement* measurement_ = nullptr;
    const DerivedTraces* derived_ = nullptr;
    void PointAppended(const ChannelTrace& trace, double x, double y) override;
    void RunAppended(const ChannelTrace& trace, double firstX, double lastX, double y) override;
    void AfterYSpanSet(int axis, bool changed);
    void UpdateDataArea();
    void SetModes(MouseMode mouse, bool select, bool zoomBox, bool cursor);
    PlotAxis& Y(int axis) { return yAxes_[static_cast<std::size_t>(axis)]; }

    ChannelTraces& traces_;
    PlotAxis xAxis_;
    std::array<PlotAxis, kYAxisCount> yAxes_;
    QSize size_;
    QRect dataArea_;
    MouseMode mouseMode_ = MouseMode::Scroll;
    bool selectMode_ = false;
    bool zoomBoxMode_ = false;
    bool cursorActive_ = false;
    double cursorPointer_ = 50.0;
    std::optional<TriggerMarks> triggerMarks_;
};

}  // namespace tracelet
