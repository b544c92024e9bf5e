#pragma once

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"
#include "plot/AnalysisRange.h"

#include <QDockWidget>

#include <functional>

class QLabel;
class QTableWidget;

namespace tracelet {

class Measurement;

// The "Statistics" dock: one row per visible channel with count, min, max, mean, peak-to-peak,
// RMS and standard deviation of its engineering values over an X range the window supplies (the
// view, or the two interval marks). A line above the table says which range that is.
class StatisticsDock : public QDockWidget {
    Q_OBJECT
  public:
    using RangeSource = std::function<AnalysisRange()>;

    StatisticsDock(const ChannelTraces& traces, const ChannelConfigs& configs,
                   const Measurement& measurement, RangeSource range, QWidget* parent = nullptr);

    // Computes the figures again; does nothing while the dock is hidden.
    void Refresh();

    QTableWidget* Table() const { return table_; }
    QLabel* RangeLabel() const { return rangeLabel_; }

  private:
    const ChannelTraces& traces_;
    const ChannelConfigs& configs_;
    const Measurement& measurement_;
    RangeSource range_;
    QLabel* rangeLabel_;
    QTableWidget* table_;
};

}  // namespace tracelet
