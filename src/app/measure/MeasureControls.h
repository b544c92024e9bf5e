#pragma once

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"

#include "StatisticsDock.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <utility>

class QAction;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace tracelet {

class AcquisitionRun;
class ChannelScalingDialog;
class Measurement;
class PlotController;
class PlotModel;
class SamplePeriodDialog;
struct WindowParts;

// The measuring additions of the main window, kept out of it: the View menu's time axis, sample
// period and channel scaling entries, the statistics dock, and the link health panel of the
// status bar (shown only while a run lasts). With none of them touched the window looks and
// behaves as it always did.
class MeasureControls : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        Measurement& measurement;
        const ChannelTraces& traces;
        const ChannelConfigs& configs;
        const ChannelSeries& series;
        const AcquisitionRun& run;
        const PlotModel& plot;
        const PlotController& plotController;
    };

    MeasureControls(const WindowParts& window, Parts parts);
    ~MeasureControls() override;

    // The cursor stands at sample x: its time, with the digits that tell it from its neighbours.
    void ShowCursorTime(double x);
    // The derived channels' values at sample x, in a line of their own, as the channels' DATA
    // boxes show theirs.
    void ShowDerivedAt(double x);
    // Two interval marks lie `samples` apart: the duration and its inverse, shown beside the
    // cursor's time until the next interval.
    void ShowInterval(std::int64_t samples);

    // The channel's scaling dialog; the window's channel title names it.
    void EditScaling(std::size_t channel);
    void EditSamplePeriod();

    QAction* TimeAxisAction() const { return timeAxis_; }
    StatisticsDock* Statistics() const { return statistics_; }
    QLabel* LinkPanel() const { return linkPanel_; }

  private:
    // Appends the entries to the View menu.
    void AddToViewMenu(QMenu& view);
    // A right click on a channel's group offers its scaling; its DATA readout is kept wide
    // enough for every value the scaling gives.
    void AttachChannelGroup(QGroupBox& group, QLineEdit& readout, std::size_t channel);
    // A line below "Time Intervals" for the cursor's time and an interval's duration, shown only
    // while the time axis is on and the period known.
    void AttachOthersGroup(QGridLayout& grid);
    void Refresh();
    void ShowTimes();
    void FitReadout(std::size_t channel);

    Parts parts_;
    QAction* timeAxis_;
    QAction* samplePeriod_;
    std::array<QAction*, kChannelCount> scaling_{};
    std::array<QLineEdit*, kChannelCount> readouts_{};
    StatisticsDock* statistics_;
    QLabel* linkPanel_;
    QLabel* timeReadout_;
    QLabel* derivedReadout_;
    QString cursorTime_;
    QString interval_;
    ChannelScalingDialog* scalingDialog_;
    SamplePeriodDialog* periodDialog_;
    QTimer refresh_;
};

}  // namespace tracelet
