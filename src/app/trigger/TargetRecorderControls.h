#pragma once

#include "acquisition/TargetFrames.h"
#include "acquisition/TargetLink.h"
#include "measure/TriggerSettings.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolBar;

namespace tracelet {

class AcquisitionRun;
class ChannelTraces;
class Measurement;
class PlotModel;
class TargetControls;
class UserDialogs;

// The trigger bar's controls for the recorder on the target: samples, divider, Single or Normal,
// Arm and the burst's status. The trigger's channel, edge, level, hysteresis and pre-trigger share
// come from the bar. Each whole burst replaces what the traces hold, one point per sample from
// X = 0, its trigger sample marked, its samples D monitor periods apart; Normal arms again after
// each. The divider shows as the time between samples when the target states its period. The
// recorder speaks through the link of Setup > "Target features", which reports its failures.
class TargetRecorderControls : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        ChannelTraces& traces;
        AcquisitionRun& run;
        PlotModel& plot;
        Measurement& measurement;
        TargetControls& target;
        UserDialogs& dialogs;
    };
    // Adds its controls to the end of `bar`, hidden until the recorder is the trigger's source.
    TargetRecorderControls(QToolBar& bar, Parts parts, std::function<TriggerSettings()> trigger,
                           QObject* parent);

    // The recorder became (or stopped being) the trigger's source.
    void SetActive(bool active);

    RecorderSettings Settings() const;
    void ShowSettings(const RecorderSettings& settings);

  signals:
    // The user changed the samples, the divider or the mode.
    void Changed();

  private:
    void Arm();
    void Request();
    RecordRequest RequestFromControls() const;
    void ShowState(RecordState state);
    void ShowProgress(int received, int expected);
    void ShowBurst(const Burst& burst);
    void ShowDescription(const TargetInfo& info);
    void ShowPeriod();
    void Report(const QString& message);
    void ShowLive();

    Parts parts_;
    std::function<TriggerSettings()> trigger_;
    TargetLink& link_;
    bool active_ = false;
    QList<QAction*> entries_;
    QSpinBox* samples_ = nullptr;
    QSpinBox* divider_ = nullptr;
    QLabel* period_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLabel* status_ = nullptr;
    QElapsedTimer lineTime_;
};

}  // namespace tracelet
