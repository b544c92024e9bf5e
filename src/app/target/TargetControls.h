#pragma once

#include "acquisition/TargetLink.h"

#include <QObject>

class QAction;
class QLabel;

namespace tracelet {

class AcquisitionRun;
class Measurement;
class SerialPort;
class UserDialogs;
struct WindowParts;

// Setup > "Target features": while it is ticked, RUN greets the target with the link extension
// through the link this class owns, and a status bar panel shows what the target answered; its
// stated period times the samples. Unticked, runs send and read the plain link alone. The choice
// is kept with the measuring settings, and it changes between runs only.
class TargetControls : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        SerialPort& port;
        const LinkMode& linkMode;
        AcquisitionRun& run;
        Measurement& measurement;
        UserDialogs& dialogs;
    };

    TargetControls(const WindowParts& window, Parts parts);

    TargetLink& Link() { return link_; }
    // Setup > "Target features" is ticked: the next or current run speaks the extension.
    bool FeaturesOn() const;
    // Whether the extension may be spoken now: features on and a run under way.
    bool LinkReady() const;

  signals:
    // LinkReady() may have changed.
    void ReadinessChanged();

  private:
    void Use(bool on);
    void RunningChanged(bool running);
    void ShowInfo(const TargetInfo& info);

    Parts parts_;
    TargetLink link_;
    QAction* features_;
    QLabel* panel_;
};

}  // namespace tracelet
