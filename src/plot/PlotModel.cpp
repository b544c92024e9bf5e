/*
 * Keeps the plot's view state without painting it. The constructor registers the model as append
 * listener on every trace, so new points reach PointAppended or RunAppended and move any axis that
 * still tracks. Toolbar actions and mouse gestures change the axes and modes, with mode changes
 * going through SetModes. Size and axis changes go through UpdateDataArea to PlotLayout. Changes
 * to word reading or trace-to-axis assignment take a FullYRanges snapshot first and then call
 * KeepFullRanges, so axes that showed the whole range keep doing so.
 */
#include "PlotModel.h"

#include "PlotLayout.h"
#include "measure/DerivedTraces.h"
#include "measure/Measurement.h"

#include <cmath>

namespace tracelet {

namespace {

// Axis 0..3 gets the name Ch1YAxis..Ch4YAxis and starts at the full signed range, min -40000 and
// span 80000; only axis 0 gets a true last flag.
PlotAxis InitialYAxis(int axis) {
    return PlotAxis(QStringLiteral("Ch%1YAxis").arg(axis + 1), PlotModel::kFullYMin,
                    PlotModel::kFullYSpan, axis == 0);
}

// Whole sample numbers are what the cursor lands on; keep rounding noise from the percentage
// round trip from moving it off the sample.
double SnapToWhole(double x) {
    // The tolerance grows with the value: x = 1234.0000000004 differs from 1234 by 4e-10, which is
    // within 1.234e-6, so 1234 is returned; 1234.3 comes back unchanged.
    const double whole = std::round(x);
    return std::abs(x - whole) <= 1e-9 * std::max(1.0, std::abs(x)) ? whole : x;
}

}  // namespace

PlotModel::PlotModel(ChannelTraces& traces, QObject* parent)
    : QObject(parent),
      traces_(traces),
      xAxis_(QStringLiteral("X-Axis 1"), 0.0, kInitialXSpan, true),
      yAxes_{InitialYAxis(0), InitialYAxis(1), InitialYAxis(2), InitialYAxis(3)} {
    for (ChannelTrace& trace : traces_) {
        trace.SetAppendListener(this);
    }
}

// Only traces still pointing at this model are cleared, so a trace that was handed to another
// listener keeps that listener.
PlotModel::~PlotModel() {
    for (ChannelTrace& trace : traces_) {
        if (trace.GetAppendListener() == this) {
            trace.SetAppendListener(nullptr);
        }
    }
}

const PlotAxis& PlotModel::YAxisOf(const ChannelTrace& trace) const {
    // A negative index means the trace's axis name matched no axis; it falls back to axis 0.
    const int axis = trace.YAxisIndex();
    return YAxis(axis >= 0 ? axis : 0);
}

void PlotModel::RunAppended(const ChannelTrace& trace, double firstX, double lastX, double y) {
    // With X rising and one Y, every point between the first and the last can move the view only
    // as far as the last one does: after the first point is in view, only the right edge follows.
    PointAppended(trace, firstX, y);
    // A one-point run is handled by the first call alone, so the same point is not applied twice.
    if (lastX != firstX) {
        PointAppended(trace, lastX, y);
    }
}

void PlotModel::PointAppended(const ChannelTrace& trace, double x, double y) {
    const bool markers = trace.MarkersVisible();
    if (xAxis_.TrackingEnabled()) {
        // Converts the marker's half width from pixels into axis units: span 50000 over a
        // 500-pixel area gives 2 * 50000 / 500 = 200, so a point at 60000 pushes the right edge to
        // 60200.
        const double margin = markers && dataArea_.width() > 0
                                  ? kMarkerHalfPixels * xAxis_.Span() / dataArea_.width()
                                  : 0.0;
        // Past the right edge the min shifts so the point plus margin sits on the edge, and the
        // span stays; left of the view the min moves down to the point.
        if (x + margin > xAxis_.Max()) {
            xAxis_.SetMin(x + margin - xAxis_.Span());
        } else if (x - margin < xAxis_.Min()) {
            xAxis_.SetMin(x - margin);
        }
    }
    const int axis = trace.YAxisIndex();
    // Unlike YAxisOf, a trace with no known axis gets no Y tracking at all.
    if (axis < 0 || !YAxis(axis).TrackingEnabled()) {
        return;
    }
    PlotAxis& yAxis = Y(axis);
    const double margin = markers && dataArea_.height() > 0
                              ? kMarkerHalfPixels * yAxis.Span() / dataArea_.height()
                              : 0.0;
    // Y grows its span upward instead of scrolling. SetSpan runs only when the point is above Max,
    // and the signal fires only when SetSpan reports a change.
    if (y + margin > yAxis.Max() && yAxis.SetSpan(y + margin - yAxis.Min())) {
        emit YAxisSpanChanged(axis);
    }
    if (y - margin < yAxis.Min()) {
        yAxis.SetMin(y - margin);
    }
}

void PlotModel::SetMeasurement(const Measurement* measurement) {
    if (measurement_ != nullptr) {
        // Drops every connection from the old measurement to this model before taking the new one.
        disconnect(measurement_, nullptr, this, nullptr);
    }
    measurement_ = measurement;
    if (measurement_ != nullptr) {
        connect(measurement_, &Measurement::Changed, this, &PlotModel::FollowWordReading);
    }
    // Applies the new scaling at once, also when the measurement is cleared.
    FollowWordReading();
}

void PlotModel::SetDerived(const DerivedTraces* derived) {
    if (derived_ != nullptr) {
        disconnect(derived_, nullptr, this, nullptr);
    }
    derived_ = derived;
    if (derived_ != nullptr) {
        // New definitions may add or take away an axis band, and always change what is drawn.
        connect(derived_, &DerivedTraces::Changed, this, [this] {
            UpdateDataArea();
            emit ViewChanged();
        });
    }
    // The band count may already differ from the previous derived set, so the layout is updated
    // right away.
    UpdateDataArea();
}

int PlotModel::DerivedAxisCount() const {
    int count = 0;
    // The null check sits in the loop condition, so the count is 0 without derived traces.
    for (std::size_t k = 0; derived_ != nullptr && k < kDerivedCount; ++k) {
        count += derived_->Defined(k) ? 1 : 0;
    }
    return count;
}

void PlotModel::FollowWordReading() {
    // Snapshots the full ranges before any reading changes, so KeepFullRanges can tell which axes
    // showed them.
    const std::array<YRange, 4> before = FullYRanges();
    for (ChannelTrace& trace : traces_) {
        const auto channel = static_cast<std::size_t>(trace.ChannelIndex());
        // Without a measurement each trace gets a default WordReading, the plain signed words.
        trace.SetWordReading(measurement_ != nullptr ? measurement_->Scaling(channel).Reading()
                                                     : WordReading{});
    }
    KeepFullRanges(before);
}

void PlotModel::DrawTraceAgainst(std::size_t channel, int axis) {
    const std::array<YRange, 4> before = FullYRanges();
    traces_[channel].SetYAxisName(YAxis(axis).Name());
    KeepFullRanges(before);
}

YRange PlotModel::FullYRange(int axis) const {
    // A trace counts for an axis when the axis is its own channel or the axis it is drawn against,
    // with an unknown axis counting as 0. The int32 bounds are widened to double before the
    // margins are applied: -32768..32767 gives min -40000 and span 80000.
    std::int32_t lowest = INT32_MAX;
    std::int32_t highest = INT32_MIN;
    for (const ChannelTrace& trace : traces_) {
        const int drawnAgainst = std::max(trace.YAxisIndex(), 0);
        if (trace.ChannelIndex() == axis || drawnAgainst == axis) {
            lowest = std::min(lowest, trace.Reading().Lowest());
            highest = std::max(highest, trace.Reading().Highest());
        }
    }
    const double low = lowest - kFullYMarginBelow;
    const double high = highest + kFullYMarginAbove;
    return {low, high - low};
}

std::array<YRange, 4> PlotModel::FullYRanges() const {
    return {FullYRange(0), FullYRange(1), FullYRange(2), FullYRange(3)};
}

void PlotModel::KeepFullRanges(const std::array<YRange, 4>& before) {
    for (int axis = 0; axis < kYAxisCount; ++axis) {
        const auto index = static_cast<std::size_t>(axis);
        const YRange now = FullYRange(axis);
        // Needs an exact match with the old full range, so an axis the user zoomed or scrolled is
        // left alone; the span is set before the min.
        if (now != before[index] &&
            YRange{YAxis(axis).Min(), YAxis(axis).Span()} == before[index]) {
            Y(axis).SetSpan(now.span);
            Y(axis).SetMin(now.min);
        }
    }
    // Emitted even when no axis moved, because the readings or the trace assignment changed what
    // is drawn.
    emit ViewChanged();
}

void PlotModel::SetXMin(double min) {
    xAxis_.SetMin(min);
    emit ViewChanged();
}

void PlotModel::SetXSpan(double span) {
    // ViewChanged always fires; the span signal fires only when the axis reports a real change.
    // AfterYSpanSet follows the same rule for Y.
    const bool changed = xAxis_.SetSpan(span);
    emit ViewChanged();
    if (changed) {
        emit XAxisSpanChanged();
    }
}

void PlotModel::SetYMin(int axis, double min) {
    Y(axis).SetMin(min);
    emit ViewChanged();
}

void PlotModel::SetYSpan(int axis, double span) {
    AfterYSpanSet(axis, Y(axis).SetSpan(span));
}

void PlotModel::AfterYSpanSet(int axis, bool changed) {
    emit ViewChanged();
    if (changed) {
        emit YAxisSpanChanged(axis);
    }
}

void PlotModel::SetYVisible(int axis, bool visible) {
    Y(axis).SetVisible(visible);
    UpdateDataArea();
    emit ViewChanged();
}

void PlotModel::SetMarkersVisible(bool visible) {
    bool changed = false;
    for (ChannelTrace& trace : traces_) {
        // Each trace is still set even after a difference has been found; the repaint is requested
        // only if some trace actually changed.
        changed = changed || trace.MarkersVisible() != visible;
        trace.SetMarkersVisible(visible);
    }
    if (changed) {
        emit ViewChanged();
    }
}

void PlotModel::ZoomX(double factor) {
    const bool changed = xAxis_.Zoom(factor);
    emit ViewChanged();
    if (changed) {
        emit XAxisSpanChanged();
    }
}

void PlotModel::ZoomY(int axis, double factor) {
    AfterYSpanSet(axis, Y(axis).Zoom(factor));
}

void PlotModel::ZoomToFit() {
    bool any = false;
    double first = 0.0;
    double last = 0.0;
    for (const ChannelTrace& trace : traces_) {
        if (!trace.Visible() || trace.GetCount() == 0) {
            continue;
        }
        // Index 0 and the last index give a trace's X ends, and the overall bounds are the
        // earliest first point and the latest last point. Traces over 0..900 and 100..1000 give
        // min 0 and span 1000.
        const double traceFirst = trace.GetDataX(0);
        const double traceLast = trace.GetDataX(trace.GetCount() - 1);
        first = any ? std::min(first, traceFirst) : traceFirst;
        last = any ? std::max(last, traceLast) : traceLast;
        any = true;
    }
    if (!any || first == last) {
        return;
    }
    // The min is set silently; SetXSpan then raises the signals for both changes.
    xAxis_.SetMin(first);
    SetXSpan(last - first);
}

void PlotModel::DisableAllTracking() {
    xAxis_.SetTrackingEnabled(false);
    for (PlotAxis& axis : yAxes_) {
        axis.SetTrackingEnabled(false);
    }
}

void PlotModel::EnableAllTracking() {
    xAxis_.SetTrackingEnabled(true);
    for (PlotAxis& axis : yAxes_) {
        axis.SetTrackingEnabled(true);
    }
}

void PlotModel::ShowXRange(double min, double span) {
    // The span is set first, then the min, and only ViewChanged is raised.
    xAxis_.SetSpan(span);
    xAxis_.SetMin(min);
    emit ViewChanged();
}

void PlotModel::SetTriggerMarks(const std::optional<TriggerMarks>& marks) {
    if (marks != triggerMarks_) {
        triggerMarks_ = marks;
        emit ViewChanged();
    }
}

void PlotModel::DoButtonClickPause() {
    DisableAllTracking();
}

void PlotModel::DoButtonClickResume() {
    // Resume turns select and cursor off but keeps the mouse mode and the zoom box mode.
    SetModes(mouseMode_, false, zoomBoxMode_, false);
    EnableAllTracking();
}

void PlotModel::DoButtonClickZoomIn() {
    // Pausing first stops tracking from undoing the zoom on the next append. Zoom in applies
    // factor 0.5 to X and to all four Y axes, and zoom out applies 2.0.
    DoButtonClickPause();
    ZoomX(0.5);
    for (int axis = 0; axis < kYAxisCount; ++axis) {
        ZoomY(axis, 0.5);
    }
}

void PlotModel::DoButtonClickZoomOut() {
    DoButtonClickPause();
    ZoomX(2.0);
    for (int axis = 0; axis < kYAxisCount; ++axis) {
        ZoomY(axis, 2.0);
    }
}

void PlotModel::DoButtonClickScrollAxesMode() {
    SetModes(MouseMode::Scroll, selectMode_, zoomBoxMode_, cursorActive_);
}

void PlotModel::DoButtonClickZoomAxesMode() {
    SetModes(MouseMode::Zoom, selectMode_, zoomBoxMode_, cursorActive_);
}

void PlotModel::DoButtonClickSelect() {
    // Select and zoom box exclude each other: toggling either one turns the other off.
    SetModes(mouseMode_, !selectMode_, false, cursorActive_);
    if (selectMode_) {
        DisableAllTracking();
    }
}

void PlotModel::DoButtonClickZoomBox() {
    SetModes(mouseMode_, false, !zoomBoxMode_, cursorActive_);
}

void PlotModel::DoButtonClickCursor() {
    SetModes(mouseMode_, selectMode_, zoomBoxMode_, !cursorActive_);
    // Cursor values are computed as soon as the cursor comes on, and the view is frozen so they
    // stay valid.
    if (cursorActive_) {
        ComputeCursorValues();
        DisableAllTracking();
    }
    emit ViewChanged();
}

void PlotModel::SetModes(MouseMode mouse, bool select, bool zoomBox, bool cursor) {
    // Identical modes are a no-op. Any change raises ModesChanged, and a change of the cursor also
    // raises ViewChanged, because the cursor is drawn.
    if (mouse == mouseMode_ && select == selectMode_ && zoomBox == zoomBoxMode_ &&
        cursor == cursorActive_) {
        return;
    }
    const bool cursorChanged = cursor != cursorActive_;
    mouseMode_ = mouse;
    selectMode_ = select;
    zoomBoxMode_ = zoomBox;
    cursorActive_ = cursor;
    emit ModesChanged();
    if (cursorChanged) {
        emit ViewChanged();
    }
}

void PlotModel::SetPlotSize(QSize size) {
    size_ = size;
    UpdateDataArea();
}

int PlotModel::VisibleYAxisCount() const {
    int count = 0;
    for (const PlotAxis& axis : yAxes_) {
        count += axis.Visible() ? 1 : 0;
    }
    return count;
}

XPixelMapping PlotModel::XMapping() const {
    return {xAxis_.Min(), xAxis_.Span(), dataArea_.left(), dataArea_.width()};
}

void PlotModel::UpdateDataArea() {
    // Visible Y axes take bands on the left and defined derived channels take bands on the right;
    // ViewChanged fires only when the rectangle differs.
    const QRect area = PlotLayout::DataArea(size_, VisibleYAxisCount(), DerivedAxisCount());
    if (area != dataArea_) {
        dataArea_ = area;
        emit ViewChanged();
    }
}

void PlotModel::SetCursorPointer(double percent) {
    // NaN is ignored and other values are clamped to 0..100. A repaint is requested only while the
    // cursor is shown.
    if (std::isnan(percent)) {
        return;
    }
    const double clamped = std::clamp(percent, 0.0, 100.0);
    if (clamped != cursorPointer_) {
        cursorPointer_ = clamped;
        if (cursorActive_) {
            emit ViewChanged();
        }
    }
}

double PlotModel::CursorColumn() const {
    // With the area's left at 72, width 400 and pointer 50, the column is 72 + 50 * 400 / 100 =
    // 272.
    return dataArea_.left() + cursorPointer_ * dataArea_.width() / 100.0;
}

void PlotModel::ComputeCursorValues() {
    if (dataArea_.width() <= 0) {
        return;
    }
    const XPixelMapping mapping = XMapping();
    // The X under the cursor column is snapped to a whole sample, and every trace, hidden ones
    // included, gets its value at that X.
    const double cursorX = SnapToWhole(mapping.XAtColumn(CursorColumn()));
    for (ChannelTrace& trace : traces_) {
        trace.SetCursorValues(cursorX, TraceValueAt(trace, cursorX, mapping));
    }
}

void PlotModel::DragScroll(double xFraction, double yFraction, GestureAxes axes) {
    if (axes != GestureAxes::YOnly) {
        xAxis_.SetTrackingEnabled(false);
        // A drag to the right lowers the min, so the content follows the mouse: fraction 0.1 with
        // span 1000 moves the min down by 100.
        xAxis_.SetMin(xAxis_.Min() - xFraction * xAxis_.Span());
    }
    if (axes != GestureAxes::XOnly) {
        for (PlotAxis& axis : yAxes_) {
            axis.SetTrackingEnabled(false);
            axis.SetMin(axis.Min() - yFraction * axis.Span());
        }
    }
    emit ViewChanged();
}

void PlotModel::DragZoom(double xFraction, double yFraction, GestureAxes axes) {
    if (axes != GestureAxes::YOnly) {
        xAxis_.SetTrackingEnabled(false);
        // The factor is 10^(-f/4): f = 0.4 gives 10^-0.1, about 0.794. Each ZoomX and ZoomY call
        // raises its own signals.
        ZoomX(std::pow(10.0, -xFraction / 4.0));
    }
    if (axes != GestureAxes::XOnly) {
        for (int axis = 0; axis < kYAxisCount; ++axis) {
            Y(axis).SetTrackingEnabled(false);
            ZoomY(axis, std::pow(10.0, -yFraction / 4.0));
        }
    }
}

void PlotModel::WheelScroll(double notches) {
    xAxis_.SetTrackingEnabled(false);
    // Each notch moves every axis by 5% of its span, and wheel gestures always move X and all Y
    // axes.
    xAxis_.SetMin(xAxis_.Min() + 0.05 * notches * xAxis_.Span());
    for (PlotAxis& axis : yAxes_) {
        axis.SetTrackingEnabled(false);
        axis.SetMin(axis.Min() + 0.05 * notches * axis.Span());
    }
    emit ViewChanged();
}

void PlotModel::WheelZoom(double notches) {
    // One notch gives a factor of 10^-0.025, about 0.944, and minus one notch gives about 1.059.
    const double factor = std::pow(10.0, -0.025 * notches);
    xAxis_.SetTrackingEnabled(false);
    ZoomX(factor);
    for (int axis = 0; axis < kYAxisCount; ++axis) {
        Y(axis).SetTrackingEnabled(false);
        ZoomY(axis, factor);
    }
}

double PlotModel::XAtPixel(double x) const {
    return XMapping().XAtColumn(x);
}

double PlotModel::YAtPixel(int axis, double y) const {
    const PlotAxis& yAxis = YAxis(axis);
    // Pixel y grows downward, so the bottom row of the data area maps to Min and the top row to
    // Min + Span: with top 8 and height 200, y = 208 gives Min.
    return yAxis.Min() +
           yAxis.Span() * (dataArea_.top() + dataArea_.height() - y) / dataArea_.height();
}

bool PlotModel::ApplyZoomBox(const QPoint& from, const QPoint& to) {
    // Rejects boxes not drawn from upper-left to lower-right, and any box when there is no data
    // area to map pixels onto.
    if (!IsZoomBox(from, to) || dataArea_.isEmpty()) {
        return false;
    }
    const double left = XAtPixel(from.x());
    const double right = XAtPixel(to.x());
    xAxis_.SetMin(left);
    SetXSpan(right - left);
    for (int axis = 0; axis < kYAxisCount; ++axis) {
        // The lower pixel, to.y(), maps to the lower value, so the new min comes from the box's
        // bottom edge for every Y axis.
        const double bottom = YAtPixel(axis, to.y());
        const double top = YAtPixel(axis, from.y());
        Y(axis).SetMin(bottom);
        SetYSpan(axis, top - bottom);
    }
    return true;
}

}  // namespace tracelet
