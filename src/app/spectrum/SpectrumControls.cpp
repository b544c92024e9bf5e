/*
 * Creates the spectrum dock, hidden, in the bottom dock area and puts its show/hide action in the
 * View menu. The dock receives three lambdas as sources: the current analysis range from the plot
 * and its controller, whether failed frame tests fall within a span of points, and the traces'
 * Clears() value.
 */
#include "SpectrumControls.h"

#include "SpectrumDock.h"
#include "acquisition/AcquisitionRun.h"
#include "app/window/WindowParts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace tracelet {

SpectrumControls::SpectrumControls(const WindowParts& window, Parts parts)
    : QObject(&window.window) {
    // The lambdas capture these by reference, so the plot, controller, run and traces must outlive
    // the dock.
    const ChannelTraces& traces = parts.traces;
    const AcquisitionRun& run = parts.run;
    const PlotModel& plot = parts.plot;
    const PlotController& controller = parts.plotController;
    dock_ = new SpectrumDock(parts.series, parts.measurement, parts.dialogs,
                             {[&plot, &controller] { return AnalysisRangeNow(plot, controller); },
                              [&run, &traces](SequenceRange points) {
                                  // Asks the run whether a failed frame test falls between the
                                  // span's Begin and End, passing the traces' Clears() value
                                  // along.
                                  return run.FailedTestsAt().Within(traces.Clears(), points.Begin,
                                                                    points.End);
                              },
                              [&traces] { return traces.Clears(); }},
                             &window.window);
    // Starts hidden; the user shows the dock through the View menu action.
    dock_->hide();
    window.window.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    // The dock's own toggle action stays checked while the dock is visible and unchecked while it
    // is hidden.
    QAction* show = dock_->toggleViewAction();
    show->setObjectName(QStringLiteral("ShowSpectrum"));
    show->setStatusTip(QStringLiteral(
        "The amplitude spectrum of the view or of the stretch between the interval marks"));
    window.view.addAction(show);
}

}  // namespace tracelet
