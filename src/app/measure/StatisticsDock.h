#pragma once

#include "acquisition/ChannelTraces.h"
#include "measure/ChannelSeries.h"
#include "plot/AnalysisRange.h"

#include <QDockWidget>

#include <functional>
#include <vector>

class QLabel;
class QTableWidget;

namespace tracelet {

class Measurement;

// The "Statistics" dock: one row per visible channel, derived ones included, with count, min, max,
// mean, peak-to-peak, RMS and standard deviation of its engineering values over an X range the
// window supplies (the view, or the two interval marks). A line above the table says which range
// that is. Points of a derived channel without a number are left out and counted beside the count.
class StatisticsDock : public QDockWidget {
    Q_OBJECT
  public:
    using RangeSource = std::function<AnalysisRange()>;

    StatisticsDock(const ChannelTraces& traces, const ChannelSeries& series,
                   const Measurement& measurement, RangeSource range, QWidget* parent = nullptr);

    // Computes the figures again; does nothing while the dock is hidden.
    void Refresh();

    QTableWidget* Table() const { return table_; }
    QLabel* RangeLabel() const { return rangeLabel_; }

  private:
    // Channel c's figures over the range: exact sums of the words for CH1..CH4, the values for a
    // derived channel.
    Statistics FiguresOf(int channel, const AnalysisRange& range);
    void ShowRow(int row, const QStringList& cells);

    const ChannelTraces& traces_;
    const ChannelSeries& series_;
    const Measurement& measurement_;
    RangeSource range_;
    QLabel* rangeLabel_;
    QTableWidget* table_;
    std::vector<double> values_;  // a derived channel's values in range, kept for the next pass
};

}  // namespace tracelet
