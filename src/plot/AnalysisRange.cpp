/*
 * Picks the X span that analysis works on: the interval marks when the controller has them,
 * otherwise the visible X axis. It then turns that span into a caption of whole sample numbers,
 * with times added when a sample period is known.
 */
#include "AnalysisRange.h"

#include "PlotController.h"
#include "PlotModel.h"
#include "measure/SiFormat.h"

#include <algorithm>
#include <cmath>

namespace tracelet {

AnalysisRange AnalysisRangeNow(const PlotModel& plot, const PlotController& controller) {
    // Either mark may be the larger one, so both kinds of span are ordered low to high.
    if (const auto marks = controller.IntervalMarks()) {
        return {std::min(marks->first, marks->second), std::max(marks->first, marks->second), true};
    }
    const PlotAxis& x = plot.XAxis();
    return {std::min(x.Min(), x.Max()), std::max(x.Min(), x.Max()), false};
}

QString AnalysisRangeText(const AnalysisRange& range, std::optional<double> periodSeconds) {
    // Only whole samples inside the span count: from 10.3 to 20.8 the caption reads samples 11 to
    // 20, and with a period given the times are 11 and 20 periods.
    const double first = std::ceil(range.FromX);
    const double last = std::floor(range.ToX);
    QString text = QStringLiteral("%1: samples %2 to %3")
                       .arg(range.BetweenMarks ? QStringLiteral("Between the interval marks")
                                               : QStringLiteral("The view"),
                            QString::number(first, 'f', 0), QString::number(last, 'f', 0));
    if (periodSeconds) {
        const double period = *periodSeconds;
        text += QStringLiteral(" (%1 to %2)")
                    .arg(FormatTime(first * period, period), FormatTime(last * period, period));
    }
    return text;
}

}  // namespace tracelet
