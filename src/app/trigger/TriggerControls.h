#pragma once

#include "plot/TriggerDisplay.h"

#include <QObject>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QSpinBox;
class QToolBar;

namespace tracelet {

class ExitLineEdit;
class TargetControls;
class TargetRecorderControls;
class UserDialogs;
struct WindowParts;

// The trigger bar: where the trigger acts (the PC, or the recorder on the target), source, edge,
// level, hysteresis, pre-trigger share, mode, Arm, Force and the status, shown by View > "Trigger".
// The trigger acts exactly while the bar is shown; its settings are kept with the other measuring
// settings.
class TriggerControls : public QObject {
    Q_OBJECT
  public:
    // The bar goes below the toolbar, its entry into the View menu.
    // The port and link mode are the run's, for the recorder on the target.
    TriggerControls(const WindowParts& window, TriggerDisplay::Parts parts, TargetControls& target,
                    UserDialogs& dialogs);

    // Before File > Open replaces the traces.
    void ReleaseForLoad() { display_.ReleaseForLoad(); }
    // Settings from elsewhere (a workspace) into the bar's controls and the trigger, as if typed.
    void ShowSettings(const TriggerSettings& settings);

  private:
    void BuildBar(QMainWindow& window);
    void ShowBar(bool shown);
    // "PC" or "Target recorder": the PC trigger acts only while chosen and its bar is shown.
    void ShowOrigin();
    // The controls' values into the trigger; a level or hysteresis that does not read as a
    // number is refused with a message and its box shows the value in force again.
    void ApplyControls();
    void Use(const TriggerSettings& settings);
    std::optional<double> ReadNumber(QLineEdit& edit, double current, bool nonNegative,
                                     const QString& refusal);
    // The derived channels' entries of the source list: their titles, and which can be picked.
    void ShowSources();
    void ShowUnit();
    void ShowStatus();

    TriggerDisplay display_;
    UserDialogs& dialogs_;
    Measurement& measurement_;
    QAction* show_;
    QToolBar* bar_ = nullptr;
    QComboBox* origin_ = nullptr;
    QList<QAction*> pcEntries_;  // what only the PC trigger uses
    TargetRecorderControls* recorder_ = nullptr;
    QComboBox* source_ = nullptr;
    QComboBox* edge_ = nullptr;
    ExitLineEdit* level_ = nullptr;
    ExitLineEdit* hysteresis_ = nullptr;
    QLabel* unit_ = nullptr;
    QSpinBox* pre_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace tracelet
