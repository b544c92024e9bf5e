#pragma once

#include <QString>

#include <optional>

namespace tracelet {

class PlotController;
class PlotModel;

// The X range an analysis view covers: the view, or the stretch between the two interval marks
// while the cursor has set them. FromX <= ToX.
struct AnalysisRange {
    double FromX = 0.0;
    double ToX = 0.0;
    bool BetweenMarks = false;
};

AnalysisRange AnalysisRangeNow(const PlotModel& plot, const PlotController& controller);

// "The view: samples 100 to 200", or "Between the interval marks: ...", the whole samples the
// range takes; with a period their times too: " (100 ms to 200 ms)".
QString AnalysisRangeText(const AnalysisRange& range, std::optional<double> periodSeconds);

}  // namespace tracelet
