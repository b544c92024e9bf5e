/*
 * Fills the statistics table for the visible channels over the range the window supplies. Refresh
 * reads the range once, writes the range line, then builds one row of cells per visible channel in
 * series order. FiguresOf reads acquired channels from their traces with the channel's scaling,
 * and derived channels from the series' values. ShowRow rewrites existing cells in place. The
 * final setRowCount removes rows left over from a pass that showed more channels.
 */
#include "StatisticsDock.h"

#include "measure/Measurement.h"
#include "measure/TraceStatistics.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tracelet {

namespace {

// The order must match the cells Refresh builds: title, count, then min, max, mean, peak-to-peak,
// RMS and standard deviation.
const QStringList kColumns{QStringLiteral("Channel"), QStringLiteral("Count"),
                           QStringLiteral("Min"),     QStringLiteral("Max"),
                           QStringLiteral("Mean"),    QStringLiteral("Peak-Peak"),
                           QStringLiteral("RMS"),     QStringLiteral("Std Dev")};

}  // namespace

StatisticsDock::StatisticsDock(const ChannelTraces& traces, const ChannelSeries& series,
                               const Measurement& measurement, RangeSource range, QWidget* parent)
    : QDockWidget(QStringLiteral("Statistics"), parent),
      traces_(traces),
      series_(series),
      measurement_(measurement),
      range_(std::move(range)),
      rangeLabel_(new QLabel),
      table_(new QTableWidget(0, static_cast<int>(kColumns.size()))) {
    setObjectName(QStringLiteral("StatisticsDock"));
    rangeLabel_->setObjectName(QStringLiteral("StatisticsRange"));
    table_->setObjectName(QStringLiteral("StatisticsTable"));
    table_->setHorizontalHeaderLabels(kColumns);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(rangeLabel_);
    layout->addWidget(table_);
    setWidget(content);
}

void StatisticsDock::Refresh() {
    // No figures are computed while the dock is closed; showing the dock needs another call to
    // Refresh to fill it.
    if (isHidden()) {
        return;
    }
    const AnalysisRange range = range_();
    rangeLabel_->setText(AnalysisRangeText(range, measurement_.TimeAxisPeriod()));
    int row = 0;
    // `row` counts only visible channels, so the rows stay contiguous when channels in between are
    // hidden.
    for (int c = 0; c < series_.Count(); ++c) {
        if (!series_.Visible(c)) {
            continue;
        }
        const Statistics figures = FiguresOf(c, range);
        QString count = QString::number(figures.Count);
        // Non-number points are reported beside the count, e.g. "120, not a number: 3".
        if (figures.NotANumber > 0) {
            count += QStringLiteral(", not a number: %1").arg(figures.NotANumber);
        }
        QStringList cells{series_.Title(c), count};
        // With no points, only title and count are given; ShowRow blanks the remaining six
        // columns.
        if (figures.Count > 0) {
            for (double value : {figures.Min, figures.Max, figures.Mean, figures.PeakToPeak,
                                 figures.Rms, figures.StdDev}) {
                cells << ValueText(value, series_.Unit(c));
            }
        }
        ShowRow(row, cells);
        ++row;
    }
    // Shrinks the table to the rows written this pass: if three channels were visible last time
    // and two now, the third row goes.
    table_->setRowCount(row);
}

Statistics StatisticsDock::FiguresOf(int channel, const AnalysisRange& range) {
    // Indices below kChannelCount are the acquired channels; any higher index is a derived series.
    if (channel < static_cast<int>(kChannelCount)) {
        const auto c = static_cast<std::size_t>(channel);
        const ChannelTrace& trace = traces_[c];
        return StatisticsOf(trace, PointsBetween(trace, range.FromX, range.ToX),
                            measurement_.Scaling(c));
    }
    // values_ is cleared but kept as a member, so its storage is reused from pass to pass.
    values_.clear();
    series_.AppendValues(channel, series_.Between(range.FromX, range.ToX), values_);
    ValueSums sums;
    sums.Add(values_);
    return sums.Result();
}

void StatisticsDock::ShowRow(int row, const QStringList& cells) {
    // Only grows the table; Refresh trims it once all rows are written.
    table_->setRowCount(std::max(table_->rowCount(), row + 1));
    for (int column = 0; column < table_->columnCount(); ++column) {
        const QString text = column < cells.size() ? cells[column] : QString();
        // Existing items are given new text rather than replaced with new ones.
        if (QTableWidgetItem* item = table_->item(row, column)) {
            item->setText(text);
        } else {
            table_->setItem(row, column, new QTableWidgetItem(text));
        }
    }
}

}  // namespace tracelet
