// The main window's plot handlers: toolbar buttons and View entries, the popup menu, the marker
// timer, the "Others" entries and the events of the plot itself, all passed to PlotController.
#include "ChannelEdits.h"
#include "TForm1.h"
#include "acquisition/AcquisitionRun.h"
#include "app/measure/MeasureControls.h"
#include "plot/PlotModel.h"
#include "plot/PlotWidget.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace tracelet {

namespace {

// The marker timer's period: each tick calls the controller's Timer1Timer and then repaints the
// plot, so 500 gives two ticks a second.
constexpr int kMarkerTimerMilliseconds = 500;

}  // namespace

// Wires one action to a controller method that takes no arguments, given as a pointer to member so
// the many buttons below share one wiring path; the call runs inside Guarded, as the other
// user-triggered handlers in this file do.
void TForm1::WirePlotAction(QAction* action, void (PlotController::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { Guarded([this, handler] { (plotController_.*handler)(); }); });
}

// Connects the actions, the plot widget, Edit5, the run and the plot model to the controller,
// builds the popup menu and starts the marker timer, so the objects it names must already exist
// when it runs.
void TForm1::WirePlot() {
    WirePlotAction(Pause, &PlotController::ToolButton_PauseClick);
    WirePlotAction(Resume, &PlotController::ToolButton_ResumeClick);
    WirePlotAction(Move, &PlotController::ToolButton_MoveClick);
    WirePlotAction(ZoomAxis, &PlotController::ToolButton_ZoomAxisClick);
    WirePlotAction(ZoomIn, &PlotController::ToolButton_ZoomInClick);
    WirePlotAction(ZoomOut1, &PlotController::ToolButton_ZoomOutClick);
    WirePlotAction(XZoomIn, &PlotController::ToolButton_ZoomInXClick);
    WirePlotAction(XAxisZoomOut, &PlotController::ToolButton_ZoomOutXClick);
    WirePlotAction(YAxisZoomIn, &PlotController::ToolButton_ZoomInYClick);
    WirePlotAction(YAxisZoomOut, &PlotController::ToolButton_ZoomOutYClick);
    WirePlotAction(ZoomAll1, &PlotController::ToolButton_ZoomAllClick);
    WirePlotAction(UnZoom, &PlotController::ToolButton_UnZoomClick);
    WirePlotAction(ReZoom, &PlotController::ToolButton_ReZoomClick);
    WirePlotAction(Sel, &PlotController::ToolButton_SelClick);
    WirePlotAction(ZoomSel, &PlotController::ToolButton_ZoomSelClick);
    WirePlotAction(Cursor, &PlotController::ToolButton_CursorClick);
    WirePlotAction(Hex1, &PlotController::Hex1Click);
    WirePlotAction(Dec1, &PlotController::Dec1Click);
    // Zoom Fit cannot go through WirePlotAction because its handler needs the run's current screen
    // width, read at the moment of the click.
    connect(ZoomFit1, &QAction::triggered, this, [this] {
        Guarded([this] { plotController_.ToolButton_ZoomFitClick(parts_.run.ScreenWidth()); });
    });
    // The controller only reports that its toolbar state changed; MirrorToolbarState then copies
    // that state onto the actions.
    connect(&plotController_, &PlotController::ToolbarStateChanged, this,
            &TForm1::MirrorToolbarState);

    // Every RUN (and the start-up) empties the view history.
    connect(&parts_.run, &AcquisitionRun::AcquisitionReset, &plotController_,
            &PlotController::ResetViewHistory);
    // Appended points only schedule a repaint of the plot; they do not go through the controller.
    connect(&parts_.run, &AcquisitionRun::PointsAppended, iPlot, &PlotWidget::RequestRepaint);

    // Any span change pauses the display, whoever caused it.
    connect(&parts_.plot, &PlotModel::XAxisSpanChanged, &plotController_,
            &PlotController::iPlotXAxisSpanChange);
    // The Y span signal carries an int that the controller's handler does not take, so the lambda
    // drops it.
    connect(&parts_.plot, &PlotModel::YAxisSpanChanged, &plotController_,
            [this](int) { plotController_.iPlotYAxisSpanChange(); });

    // Clicks and the zoom box go straight to the controller; the double click goes through the
    // window because its result has to fill TimeIntervalEdit.
    connect(iPlot, &PlotWidget::Clicked, &plotController_, &PlotController::iPlotClick);
    connect(iPlot, &PlotWidget::DoubleClicked, this,
            [this] { Guarded([this] { iPlotDblClick(); }); });
    // Only the X position is passed on; the modifiers and the Y position are dropped.
    connect(iPlot, &PlotWidget::MouseMoved, this,
            [this](Qt::KeyboardModifiers, int x, int) { ShowReadouts(x); });
    connect(iPlot, &PlotWidget::BeforeZoomBox, &plotController_,
            &PlotController::iPlotBeforeZoomBox);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // This gives three checkable entries, for channels 2, 3 and 4; channel 1 gets none.
    for (int channel = 2; channel <= 4; ++channel) {
        QAction* entry = PopupMenu1->addAction(QStringLiteral("Show Y Axis For Ch%1").arg(channel));
        entry->setObjectName(QStringLiteral("ShowYAxisforCh%1").arg(channel));
        entry->setCheckable(true);
        // `ticked` is the entry's new checked state. The plot is repainted right after the
        // controller call so the axis change shows at once.
        connect(entry, &QAction::triggered, this, [this, channel](bool ticked) {
            Guarded([this, channel, ticked] {
                plotController_.ShowYAxisforChClick(channel, ticked);
                iPlot->RequestRepaint();
            });
        });
    }
    connect(iPlot, &PlotWidget::PopupMenuRequested, PopupMenu1,
            [this](const QPoint& position) { PopupMenu1->popup(position); });

    // Edit5 is read only when focus leaves it, not on each keystroke.
    connect(Edit5, &ExitLineEdit::Exited, this, [this] { Guarded([this] { Edit5Exit(); }); });

    // The timer starts here at wiring time and runs whether or not a run is in progress.
    Timer1.setInterval(kMarkerTimerMilliseconds);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        plotController_.Timer1Timer();
        iPlot->RequestRepaint();
    });
    Timer1.start();
    // This makes the actions match the controller before any ToolbarStateChanged arrives.
    MirrorToolbarState();
}

// Four actions are enabled or disabled from the state and seven are checked or unchecked, so the
// mode buttons and Hex/Dec show whatever the controller decided.
void TForm1::MirrorToolbarState() {
    const PlotToolbarState state = plotController_.ToolbarState();
    Pause->setEnabled(state.pauseEnabled);
    Resume->setEnabled(state.resumeEnabled);
    UnZoom->setEnabled(state.unZoomEnabled);
    ReZoom->setEnabled(state.reZoomEnabled);
    Move->setChecked(state.moveDown);
    ZoomAxis->setChecked(state.zoomAxisDown);
    Sel->setChecked(state.selDown);
    ZoomSel->setChecked(state.zoomSelDown);
    Cursor->setChecked(state.cursorDown);
    Hex1->setChecked(state.hexChecked);
    Dec1->setChecked(state.decChecked);
}

// When the controller gives no readouts at this X, nothing changes, not even the repaint. When a
// channel's own entry is empty, that channel's edit keeps its previous text.
void TForm1::ShowReadouts(int x) {
    const std::optional<ReadoutTexts> texts = plotController_.iPlotMouseMove(x);
    if (!texts) {
        return;
    }
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        if ((*texts)[channel]) {
            dataEdits_[channel]->setText(*(*texts)[channel]);
            // Should the text ever be wider than the edit, its start (the sign, the first
            // digits) is what shows.
            dataEdits_[channel]->setCursorPosition(0);
        }
    }
    // The measure readouts use the first trace's cursor X, not the mouse X, so they follow the
    // cursor wherever the controller placed it.
    if (parts_.plot.GetCursorActive()) {
        measureControls_->ShowCursorTime(parts_.traces[0].CursorX());
        measureControls_->ShowDerivedAt(parts_.traces[0].CursorX());
    }
    iPlot->RequestRepaint();
}

// The interval text is shown as it is and also converted with toLongLong for the measure controls.
// A text such as "1500" gives 1500; a text that is not an integer gives 0.
void TForm1::iPlotDblClick() {
    if (const std::optional<QString> interval =
            plotController_.iPlotDblClick(parts_.run.ScreenWidth())) {
        TimeIntervalEdit->setText(*interval);
        measureControls_->ShowInterval(interval->toLongLong());
    }
}

// If the controller does not accept the text, the run keeps its current screen width.
void TForm1::Edit5Exit() {
    if (const std::optional<std::uint32_t> width = plotController_.Edit5Exit(Edit5->text())) {
        parts_.run.SetScreenWidth(*width);
    }
}

}  // namespace tracelet
