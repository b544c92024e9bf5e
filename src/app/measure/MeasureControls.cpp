/*
 * Wires the main window's measurement controls to the shared Measurement, AcquisitionRun and plot
 * parts. These are View menu actions for the time axis, sample period and per-channel scaling, a
 * statistics dock, a link-health panel in the status bar, and readout lines for cursor time,
 * interval and derived values. Edits go through two dialogs that are created once and reused, and
 * the results land in Measurement. Measurement's Changed signal then refits the channel readouts,
 * refreshes the panels and clears stale times. A timer, run-state changes and showing the dock
 * also call Refresh.
 */
#include "MeasureControls.h"

#include "ChannelScalingDialog.h"
#include "SamplePeriodDialog.h"
#include "StatisticsDock.h"
#include "acquisition/AcquisitionRun.h"
#include "app/window/WindowParts.h"
#include "measure/Measurement.h"
#include "measure/SiFormat.h"
#include "plot/AnalysisRange.h"
#include "plot/PlotController.h"
#include "plot/PlotModel.h"

#include <QAction>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

#include <vector>

namespace tracelet {

namespace {

// The period of the timer that calls Refresh; the timer runs from construction on, whether or not
// a run is active.
constexpr int kRefreshMilliseconds = 500;
// A line edit's frame and inner margins around its text.
constexpr int kReadoutFramePixels = 12;

}  // namespace

MeasureControls::MeasureControls(const WindowParts& window, Parts parts)
    : QObject(&window.window),
      parts_(parts),
      timeAxis_(new QAction(QStringLiteral("&Time Axis"), this)),
      samplePeriod_(new QAction(QStringLiteral("Sample &Period..."), this)),
      statistics_(new StatisticsDock(
          parts.traces, parts.series, parts.measurement,
          [this] { return AnalysisRangeNow(parts_.plot, parts_.plotController); }, &window.window)),
      linkPanel_(new QLabel),
      timeReadout_(new QLabel),
      derivedReadout_(new QLabel),
      scalingDialog_(new ChannelScalingDialog(&window.window)),
      periodDialog_(new SamplePeriodDialog(&window.window)) {
    timeAxis_->setObjectName(QStringLiteral("TimeAxis"));
    timeAxis_->setCheckable(true);
    timeAxis_->setChecked(parts_.measurement.Settings().TimeAxis);
    timeAxis_->setStatusTip(QStringLiteral(
        "Label the X axis in seconds (needs a typed, stated or measured sample period)"));
    // The menu entry writes straight into the settings. The Changed handler below then sets the
    // same checked state again, which emits no further toggled signal, so the two connections do
    // not loop.
    connect(timeAxis_, &QAction::toggled, &parts_.measurement, &Measurement::SetTimeAxis);
    // Settings applied whole (a workspace) show in the menu too.
    connect(&parts_.measurement, &Measurement::Changed, timeAxis_,
            [this] { timeAxis_->setChecked(parts_.measurement.Settings().TimeAxis); });
    samplePeriod_->setObjectName(QStringLiteral("SamplePeriod"));
    samplePeriod_->setStatusTip(QStringLiteral("Time between two samples of the target"));
    connect(samplePeriod_, &QAction::triggered, this, &MeasureControls::EditSamplePeriod);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        scaling_[c] = new QAction(QStringLiteral("CH%1...").arg(c + 1), this);
        scaling_[c]->setObjectName(QStringLiteral("Ch%1Scaling").arg(c + 1));
        // c is captured by value, so each action opens the dialog for its own channel.
        connect(scaling_[c], &QAction::triggered, this, [this, c] { EditScaling(c); });
    }

    // The dock is hidden at first. Its toggle-view action in the View menu shows it, and that
    // toggle also calls Refresh, so the dock opens with current figures.
    statistics_->hide();
    window.window.addDockWidget(Qt::BottomDockWidgetArea, statistics_);
    QAction* showStatistics = statistics_->toggleViewAction();
    showStatistics->setObjectName(QStringLiteral("ShowStatistics"));
    connect(showStatistics, &QAction::toggled, this, &MeasureControls::Refresh);

    linkPanel_->setObjectName(QStringLiteral("LinkHealthPanel"));
    linkPanel_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    linkPanel_->hide();
    window.statusBar.addPermanentWidget(linkPanel_);
    // Queued, so the figures have been started afresh for the new run when they are shown.
    connect(
        &parts_.run, &AcquisitionRun::RunningChanged, this,
        [this](bool running) {
            linkPanel_->setVisible(running);
            Refresh();
        },
        Qt::QueuedConnection);
    connect(&parts_.measurement, &Measurement::Changed, this, &MeasureControls::Refresh);
    connect(&parts_.measurement, &Measurement::Changed, this, [this] {
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            // A change of scaling can widen the texts a readout shows, so every readout is
            // refitted on each change.
            FitReadout(c);
        }
    });
    refresh_.setInterval(kRefreshMilliseconds);
    connect(&refresh_, &QTimer::timeout, this, &MeasureControls::Refresh);
    refresh_.start();

    AddToViewMenu(window.view);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        AttachChannelGroup(window.channels[c].group, window.channels[c].data, c);
    }
    AttachOthersGroup(window.others);
}

MeasureControls::~MeasureControls() = default;

void MeasureControls::AddToViewMenu(QMenu& view) {
    view.addSeparator();
    view.addAction(timeAxis_);
    view.addAction(samplePeriod_);
    QMenu* scaling = view.addMenu(QStringLiteral("Channel &Scaling"));
    scaling->setObjectName(QStringLiteral("ChannelScaling"));
    for (QAction* action : scaling_) {
        scaling->addAction(action);
    }
    view.addAction(statistics_->toggleViewAction());
}

void MeasureControls::AttachChannelGroup(QGroupBox& group, QLineEdit& readout,
                                         std::size_t channel) {
    readouts_[channel] = &readout;
    FitReadout(channel);
    group.setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* action = new QAction(QStringLiteral("Scaling..."), &group);
    action->setObjectName(QStringLiteral("Ch%1GroupScaling").arg(channel + 1));
    connect(action, &QAction::triggered, this, [this, channel] { EditScaling(channel); });
    group.addAction(action);
}

void MeasureControls::AttachOthersGroup(QGridLayout& grid) {
    timeReadout_->setObjectName(QStringLiteral("TimeReadout"));
    timeReadout_->hide();
    // rowCount is read on each call, so the time line goes below the existing rows and the derived
    // line goes below that; each line spans every column.
    grid.addWidget(timeReadout_, grid.rowCount(), 0, 1, grid.columnCount());
    derivedReadout_->setObjectName(QStringLiteral("DerivedReadout"));
    derivedReadout_->hide();
    grid.addWidget(derivedReadout_, grid.rowCount(), 0, 1, grid.columnCount());
    // Turning the time axis off, or losing the period, takes the line away again.
    connect(&parts_.measurement, &Measurement::Changed, this, [this] {
        if (!parts_.measurement.TimeAxisPeriod()) {
            // The texts are cleared as well as hidden, so that stale times do not reappear once a
            // period is known again.
            cursorTime_.clear();
            interval_.clear();
            ShowTimes();
        }
    });
}

void MeasureControls::ShowCursorTime(double x) {
    const std::optional<double> period = parts_.measurement.TimeAxisPeriod();
    // x is multiplied by the period like a sample count: x = 250 at 0.001 s gives 0.25 s. Without
    // a period, the cursor part is emptied.
    cursorTime_ =
        period ? QStringLiteral("t = %1").arg(FormatTime(x * *period, *period)) : QString();
    ShowTimes();
}

void MeasureControls::ShowDerivedAt(double x) {
    const ChannelSeries& series = parts_.series;
    const SequenceRange point = series.Between(x, x);
    QStringList texts;
    std::vector<double> value;
    // Indices from kChannelCount up to Count() are the series beyond the measured channels. When
    // there are none, the text is empty and the line is hidden.
    for (int c = static_cast<int>(kChannelCount); c < series.Count(); ++c) {
        // AppendValues adds to the buffer, so the buffer is cleared for each channel and only its
        // front value is shown; a channel with no value at x shows "-".
        value.clear();
        series.AppendValues(c, point, value);
        texts << QStringLiteral("%1 = %2").arg(
            series.Title(c),
            value.empty() ? QStringLiteral("-") : ValueText(value.front(), series.Unit(c)));
    }
    derivedReadout_->setText(texts.join(QStringLiteral("   ")));
    derivedReadout_->setVisible(!texts.isEmpty());
}

void MeasureControls::ShowInterval(std::int64_t samples) {
    const std::optional<double> period = parts_.measurement.TimeAxisPeriod();
    interval_.clear();
    if (period) {
        // Example: 20 samples at 0.0005 s give 0.01 s and 1/Δt = 100 Hz. A negative sample count
        // gives a negative interval.
        const double seconds = static_cast<double>(samples) * *period;
        interval_ = QStringLiteral("\u0394t = %1").arg(FormatTime(seconds, *period));
        // A zero interval has no frequency, so 1/Δt is left out rather than dividing by zero.
        if (seconds != 0.0) {
            interval_ += QStringLiteral(", 1/\u0394t = %1")
                             .arg(FormatSi(1.0 / seconds, QStringLiteral("Hz")));
        }
    }
    ShowTimes();
}

void MeasureControls::ShowTimes() {
    // The interval stays while the cursor moves on to the next mark.
    QStringList parts;
    for (const QString& part : {cursorTime_, interval_}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    const QString text = parts.join(QStringLiteral("   "));
    timeReadout_->setText(text);
    timeReadout_->setVisible(parts_.measurement.TimeAxisPeriod().has_value() && !text.isEmpty());
}

void MeasureControls::FitReadout(std::size_t channel) {
    QLineEdit* readout = readouts_[channel];
    // A channel whose readout has not been attached yet is skipped.
    if (readout == nullptr) {
        return;
    }
    // The widest text the channel's words can give: the values at both ends of the words.
    const ChannelScaling& scaling = parts_.measurement.Scaling(channel);
    const QFontMetrics metrics = readout->fontMetrics();
    // The width starts from that of "-32768", the longest signed 16-bit integer text, so a readout
    // never becomes narrower than that.
    int widest = metrics.horizontalAdvance(QStringLiteral("-32768"));
    for (const double value : scaling.EndValues()) {
        widest = std::max(widest, metrics.horizontalAdvance(scaling.ReadoutText(value)));
    }
    readout->setMinimumWidth(widest + kReadoutFramePixels);
}

void MeasureControls::EditScaling(std::size_t channel) {
    // The caption joins the channel number with its configured title, such as "CH2 (Motor)", which
    // tells the channels apart in the one shared dialog.
    const QString name =
        QStringLiteral("CH%1 (%2)").arg(channel + 1).arg(parts_.configs[channel].Title);
    if (const auto scaling = scalingDialog_->Edit(name, parts_.measurement.Scaling(channel))) {
        parts_.measurement.SetScaling(channel, *scaling);
    }
}

void MeasureControls::EditSamplePeriod() {
    if (const auto choice = periodDialog_->Edit(parts_.measurement.Period())) {
        parts_.measurement.SetUserPeriod(*choice);
    }
}

void MeasureControls::Refresh() {
    // Link figures are read only during a run; afterwards, the hidden panel keeps its last text.
    if (parts_.run.IsRunning()) {
        const LinkHealth& link = parts_.measurement.Link();
        linkPanel_->setText(link.Summary());
        // An unhealthy link turns the text red, and an empty style sheet returns it to the default
        // colour.
        linkPanel_->setStyleSheet(link.Unhealthy() ? QStringLiteral("color: #d00000;") : QString());
    }
    statistics_->Refresh();
}

}  // namespace tracelet
