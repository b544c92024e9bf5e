#include "StatisticsDock.h"

#include "measure/Measurement.h"
#include "measure/SiFormat.h"
#include "measure/TraceStatistics.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tracelet {

namespace {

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

QString StatisticsDock::RangeText(const StatisticsRange& range) const {
    // The whole samples the figures take, as the statistics count them.
    const double first = std::ceil(range.FromX);
    const double last = std::floor(range.ToX);
    QString text = QStringLiteral("%1: samples %2 to %3")
                       .arg(range.BetweenMarks ? QStringLiteral("Between the interval marks")
                                               : QStringLiteral("The view"),
                            QString::number(first, 'f', 0), QString::number(last, 'f', 0));
    if (const std::optional<double> period = measurement_.TimeAxisPeriod()) {
        text += QStringLiteral(" (%1 to %2)")
                    .arg(FormatTime(first * *period, *period), FormatTime(last * *period, *period));
    }
    return text;
}

void StatisticsDock::Refresh() {
    if (isHidden()) {
        return;
    }
    const StatisticsRange range = range_();
    const double fromX = std::min(range.FromX, range.ToX);
    const double toX = std::max(range.FromX, range.ToX);
    rangeLabel_->setText(RangeText({fromX, toX, range.BetweenMarks}));
    int row = 0;
    for (int c = 0; c < series_.Count(); ++c) {
        if (!series_.Visible(c)) {
            continue;
        }
        const Statistics figures = FiguresOf(c, fromX, toX);
        QString count = QString::number(figures.Count);
        if (figures.NotANumber > 0) {
            count += QStringLiteral(", not a number: %1").arg(figures.NotANumber);
        }
        QStringList cells{series_.Title(c), count};
        if (figures.Count > 0) {
            for (double value : {figures.Min, figures.Max, figures.Mean, figures.PeakToPeak,
                                 figures.Rms, figures.StdDev}) {
                cells << ValueText(value, series_.Unit(c));
            }
        }
        ShowRow(row, cells);
        ++row;
    }
    table_->setRowCount(row);
}

Statistics StatisticsDock::FiguresOf(int channel, double fromX, double toX) {
    if (channel < static_cast<int>(kChannelCount)) {
        const auto c = static_cast<std::size_t>(channel);
        const ChannelTrace& trace = traces_[c];
        return StatisticsOf(trace, PointsBetween(trace, fromX, toX), measurement_.Scaling(c));
    }
    values_.clear();
    series_.AppendValues(channel, series_.Between(fromX, toX), values_);
    ValueSums sums;
    sums.Add(values_);
    return sums.Result();
}

void StatisticsDock::ShowRow(int row, const QStringList& cells) {
    table_->setRowCount(std::max(table_->rowCount(), row + 1));
    for (int column = 0; column < table_->columnCount(); ++column) {
        const QString text = column < cells.size() ? cells[column] : QString();
        if (QTableWidgetItem* item = table_->item(row, column)) {
            item->setText(text);
        } else {
            table_->setItem(row, column, new QTableWidgetItem(text));
        }
    }
}

}  // namespace tracelet
