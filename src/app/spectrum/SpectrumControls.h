#pragma once

#include <QObject>

namespace tracelet {

class AcquisitionRun;
class ChannelSeries;
class ChannelTraces;
class Measurement;
class PlotController;
class PlotModel;
class SpectrumDock;
class UserDialogs;
struct WindowParts;

// View > "Spectrum": the spectrum dock over the channels of the window's series, following the
// plot's view or its interval marks, and warned by the run of ranges where a frame may be
// missing.
class SpectrumControls : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        const ChannelSeries& series;
        Measurement& measurement;
        UserDialogs& dialogs;
        const ChannelTraces& traces;
        const AcquisitionRun& run;
        const PlotModel& plot;
        const PlotController& plotController;
    };

    SpectrumControls(const WindowParts& window, Parts parts);

    SpectrumDock* Dock() const { return dock_; }

  private:
    SpectrumDock* dock_;
};

}  // namespace tracelet
