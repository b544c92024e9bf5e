/*
 * Turns toolbar, menu, timer and plot mouse events into changes on the PlotModel and derives a
 * toolbar state that the view reads. The zoom-in, zoom-out, fit and all buttons record the current
 * view in the history, then pause and change the axes, so UnZoom and ReZoom can step through the
 * history. Notify emits ToolbarStateChanged only when the derived state differs from the last one
 * emitted, and the model's ModesChanged signal calls it too. The controller also keeps the
 * interval marks set by double-clicks while the cursor is on, and formats the cursor readouts.
 */
#include "PlotController.h"

#include "Truncate.h"
#include "common/StrToInt.h"
#include "common/UserDialogs.h"
#include "measure/Measurement.h"

#include <algorithm>

namespace tracelet {

PlotController::PlotController(PlotModel& model, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), model_(model), dialogs_(dialogs) {
    // Mode changes made inside the model, such as a resume releasing Cursor and Select, reach the
    // toolbar through this connection.
    connect(&model_, &PlotModel::ModesChanged, this, &PlotController::Notify);
}

PlotToolbarState PlotController::ToolbarState() const {
    PlotToolbarState state;
    state.pauseEnabled = pauseEnabled_;
    // Pause and Resume are always opposite, both derived from one field.
    state.resumeEnabled = !pauseEnabled_;
    state.unZoomEnabled = history_.UnZoomEnabled();
    state.reZoomEnabled = history_.ReZoomEnabled();
    state.moveDown = model_.GetMouseMode() == MouseMode::Scroll;
    state.zoomAxisDown = model_.GetMouseMode() == MouseMode::Zoom;
    state.selDown = model_.SelectMode();
    state.zoomSelDown = model_.ZoomBoxMode();
    state.cursorDown = model_.GetCursorActive();
    state.hexChecked = format_ == DisplayFormat::Hex;
    state.decChecked = format_ == DisplayFormat::Dec;
    return state;
}

void PlotController::Notify() {
    const PlotToolbarState state = ToolbarState();
    // Comparing with the last emitted state keeps repeated calls from emitting again.
    if (state != shown_) {
        shown_ = state;
        emit ToolbarStateChanged();
    }
}

void PlotController::ToolButton_PauseClick() {
    model_.DoButtonClickPause();
    pauseEnabled_ = false;
    Notify();
}

void PlotController::ToolButton_ResumeClick() {
    // Releasing Cursor and Select is part of the resume: the buttons follow the model's modes.
    model_.DoButtonClickResume();
    pauseEnabled_ = true;
    Notify();
}

void PlotController::ToolButton_MoveClick() {
    // No Notify here; the model's mode change reaches the toolbar through ModesChanged.
    model_.DoButtonClickScrollAxesMode();
}

void PlotController::ToolButton_ZoomAxisClick() {
    model_.DoButtonClickZoomAxesMode();
}

void PlotController::ToolButton_SelClick() {
    // Selecting also pauses the plot and disables Pause.
    model_.DoButtonClickSelect();
    model_.DoButtonClickPause();
    pauseEnabled_ = false;
    Notify();
}

void PlotController::ToolButton_ZoomSelClick() {
    ToolButton_PauseClick();
    model_.DoButtonClickZoomBox();
}

void PlotController::ToolButton_CursorClick() {
    model_.DoButtonClickCursor();
    // Only turning the cursor on disables Pause; turning it off leaves the flag as it was.
    if (model_.GetCursorActive()) {
        pauseEnabled_ = false;
    }
    Notify();
}

void PlotController::ToolButton_ZoomInClick() {
    // The view is recorded before anything changes, so UnZoom returns to it.
    PushView();
    ToolButton_PauseClick();
    model_.DoButtonClickZoomIn();
}

void PlotController::ToolButton_ZoomOutClick() {
    PushView();
    ToolButton_PauseClick();
    model_.DoButtonClickZoomOut();
}

void PlotController::ToolButton_ZoomInXClick() {
    PushView();
    ToolButton_PauseClick();
    model_.ZoomX(0.5);
}

void PlotController::ToolButton_ZoomOutXClick() {
    PushView();
    ToolButton_PauseClick();
    model_.ZoomX(2.0);
}

void PlotController::ToolButton_ZoomInYClick() {
    PushView();
    ToolButton_PauseClick();
    for (int axis = 0; axis < PlotModel::kYAxisCount; ++axis) {
        // Axis 0 always zooms; the other axes zoom only while they are visible.
        if (axis == 0 || model_.YAxis(axis).Visible()) {
            model_.ZoomY(axis, 0.5);
        }
    }
}

void PlotController::ToolButton_ZoomOutYClick() {
    PushView();
    ToolButton_PauseClick();
    for (int axis = 0; axis < PlotModel::kYAxisCount; ++axis) {
        if (axis == 0 || model_.YAxis(axis).Visible()) {
            model_.ZoomY(axis, 2.0);
        }
    }
}

void PlotController::ToolButton_ZoomFitClick(std::uint32_t screenWidth) {
    PushView();
    ToolButton_PauseClick();
    SetAllMarkers(false);
    const PlotAxis& x = model_.XAxis();
    // Centres a screenWidth-wide X span on the current centre, in whole samples; e.g. Min 1000,
    // Span 400 and width 200 give centre 1200, then Min 1100 and Span 200. If the centre does not
    // fit in int32, X is left as it is, but the Y axes are still reset.
    if (const auto centre = TruncateToInt32(x.Min() + 0.5 * x.Span())) {
        model_.SetXMin(static_cast<double>(static_cast<std::int64_t>(*centre) -
                                           static_cast<std::int64_t>(screenWidth >> 1)));
        model_.SetXSpan(static_cast<double>(screenWidth));
    }
    ResetYAxes();
}

void PlotController::ToolButton_ZoomAllClick() {
    PushView();
    ToolButton_PauseClick();
    SetAllMarkers(false);
    model_.ZoomToFit();
    ResetYAxes();
}

void PlotController::ResetYAxes() {
    for (int axis = 0; axis < PlotModel::kYAxisCount; ++axis) {
        // Each Y axis takes the model's full range for it.
        const YRange full = model_.FullYRange(axis);
        model_.SetYMin(axis, full.min);
        model_.SetYSpan(axis, full.span);
    }
}

PlotView PlotController::CurrentView() const {
    PlotView view;
    view.xMin = model_.XAxis().Min();
    view.xSpan = model_.XAxis().Span();
    for (int axis = 0; axis < PlotModel::kYAxisCount; ++axis) {
        view.yMin[static_cast<std::size_t>(axis)] = model_.YAxis(axis).Min();
        view.ySpan[static_cast<std::size_t>(axis)] = model_.YAxis(axis).Span();
    }
    return view;
}

void PlotController::Restore(const PlotView& view) {
    model_.SetXMin(view.xMin);
    model_.SetXSpan(view.xSpan);
    for (int axis = 0; axis < PlotModel::kYAxisCount; ++axis) {
        model_.SetYMin(axis, view.yMin[static_cast<std::size_t>(axis)]);
        model_.SetYSpan(axis, view.ySpan[static_cast<std::size_t>(axis)]);
    }
}

void PlotController::PushView() {
    // Notify follows because pushing can change whether UnZoom is enabled.
    history_.PushView(CurrentView());
    Notify();
}

void PlotController::ResetViewHistory() {
    history_.ResetViewHistory();
    Notify();
}

void PlotController::ToolButton_UnZoomClick() {
    if (!history_.UnZoomEnabled()) {
        return;
    }
    // Markers are hidden while the view steps, then MarkersBySpan shows them again only if the
    // restored X span is below kMarkerSpanLimit.
    SetAllMarkers(false);
    ToolButton_PauseClick();
    PlotView view;
    // The current view is handed to StepBack with the target, and Restore runs only when StepBack
    // returns true.
    if (history_.StepBack(CurrentView(), view)) {
        Restore(view);
    }
    MarkersBySpan();
    Notify();
}

void PlotController::ToolButton_ReZoomClick() {
    if (!history_.ReZoomEnabled()) {
        return;
    }
    SetAllMarkers(false);
    ToolButton_PauseClick();
    PlotView view;
    if (history_.StepForward(view)) {
        Restore(view);
    }
    MarkersBySpan();
    Notify();
}

std::optional<std::uint32_t> PlotController::Edit5Exit(const QString& text) {
    const std::optional<std::int32_t> width = TryStrToInt(text.toStdString());
    // Text that is not a number, or a width below 1, reports an error and changes nothing.
    if (!width || *width < 1) {
        dialogs_.ShowMessage(QStringLiteral("Invalid Screen Width"));
        return std::nullopt;
    }
    const auto screenWidth = static_cast<std::uint32_t>(*width);
    // Only the X span is set; X Min stays, so the view grows or shrinks on the right.
    model_.SetXSpan(static_cast<double>(screenWidth));
    ToolButton_PauseClick();
    return screenWidth;
}

void PlotController::Hex1Click() {
    format_ = DisplayFormat::Hex;
    Notify();
}

void PlotController::Dec1Click() {
    format_ = DisplayFormat::Dec;
    Notify();
}

void PlotController::Timer1Timer() {
    MarkersBySpan();
}

void PlotController::SetAllMarkers(bool visible) {
    model_.SetMarkersVisible(visible);
}

void PlotController::MarkersBySpan() {
    // Markers show only while the X span is below kMarkerSpanLimit; the timer calls this on each
    // tick.
    SetAllMarkers(model_.XAxis().Span() < kMarkerSpanLimit);
}

void PlotController::ShowYAxisforChClick(int channel, bool ticked) {
    // Only channels 2 to 4 can take their own axis; channel n uses axis and trace n - 1, e.g.
    // channel 3 uses axis 2 and trace 2.
    if (channel < 2 || channel > 4) {
        return;
    }
    const int index = channel - 1;
    const auto trace = static_cast<std::size_t>(index);
    if (ticked) {
        // The axis takes the first axis's range before the trace moves over, so the trace stays
        // where it was on the screen.
        model_.SetYMin(index, model_.YAxis(0).Min());
        model_.SetYSpan(index, model_.YAxis(0).Span());
        model_.DrawTraceAgainst(trace, index);
        model_.SetYVisible(index, true);
    } else {
        // Unticking moves the trace back to axis 0 and hides its axis; the axis keeps its range.
        model_.DrawTraceAgainst(trace, 0);
        model_.SetYVisible(index, false);
    }
}

std::optional<ReadoutTexts> PlotController::iPlotMouseMove(int x) {
    const QRect area = model_.DataArea();
    if (area.width() <= 0) {
        return std::nullopt;
    }
    const PlotAxis& xAxis = model_.XAxis();
    // x's position across the data area in percent, after the cursor offset; e.g. left 50, width
    // 400, offset 0 and x 250 give 50.
    const double percent =
        (static_cast<double>(x) - kCursorOffsetPixels - area.left()) / area.width() * 100.0;
    // Adding 0.5 before the conversion picks the nearest sample for positive values; e.g. Min 0,
    // Span 1000 at 50% gives sample 500.
    const std::optional<std::int32_t> sample =
        TruncateToInt32(xAxis.Min() + xAxis.Span() * percent / 100.0 + 0.5);
    if (!sample) {
        return std::nullopt;
    }
    // The cursor is placed at the chosen sample's percent position, so it sits on a whole sample.
    model_.SetCursorPointer((*sample - xAxis.Min()) * 100.0 / xAxis.Span());
    if (model_.GetCursorActive()) {
        model_.ComputeCursorValues();
    }
    ReadoutTexts texts;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        const ChannelTrace& trace = model_.Traces()[c];
        const std::optional<std::int32_t> value = TruncateToInt32(trace.CursorY());
        // A hidden trace, or a cursor value outside int32, leaves that channel's text empty.
        if (!trace.Visible() || !value) {
            continue;
        }
        // Dec shows a scaled channel's engineering value; Hex the value as the trace reads its
        // word (the word itself, or a bit-field's bits). The value is read already, so only the
        // slope and offset remain.
        const Measurement* measurement = model_.GetMeasurement();
        const ChannelScaling* scaling = measurement != nullptr ? &measurement->Scaling(c) : nullptr;
        if (format_ == DisplayFormat::Dec && scaling != nullptr && !scaling->IsIdentity()) {
            texts[c] = scaling->ReadoutText(scaling->Slope() * *value + scaling->Offset);
        } else {
            texts[c] = FormatReadout(*value, format_);
        }
    }
    return texts;
}

std::optional<std::pair<double, double>> PlotController::IntervalMarks() const {
    // Marks exist only while the cursor is on, and only after two double-clicks.
    if (!model_.GetCursorActive() || marksSet_ < 2) {
        return std::nullopt;
    }
    return std::pair<double, double>(previousMark_, intervalMark_);
}

std::optional<QString> PlotController::iPlotDblClick(std::uint32_t screenWidth) {
    if (!model_.GetCursorActive()) {
        ToolButton_ZoomFitClick(screenWidth);
        return std::nullopt;
    }
    // The mark is trace 0's cursor X, rounded to the nearest sample.
    const std::optional<std::int32_t> mark = TruncateToInt32(model_.Traces()[0].CursorX() + 0.5);
    if (!mark) {
        return std::nullopt;
    }
    // The difference is taken in 64 bits, so two int32 marks cannot overflow it; the first
    // double-click measures from intervalMark_'s starting value.
    const std::int64_t interval =
        static_cast<std::int64_t>(*mark) - static_cast<std::int64_t>(intervalMark_);
    previousMark_ = intervalMark_;
    intervalMark_ = *mark;
    // marksSet_ stops at 2; after that, each double-click moves the newer mark into previousMark_.
    marksSet_ = std::min(marksSet_ + 1, 2);
    return QString::number(interval);
}

}  // namespace tracelet
