#pragma once

#include "measure/Trigger.h"

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

namespace tracelet {

class AcquisitionRun;
class ChannelTraces;
class DerivedTraces;
class Measurement;
class PlotController;
class PlotModel;

// Puts the trigger between the run and the plot: every tick feeds it the source channel's new
// words, and while the display is live (not paused by the user) a complete event sets the X axis
// to one screen width around it and holds it there; the Y axes and everything the user does to
// the view act as without a trigger. Off, it leaves the plot exactly as it found it.
class TriggerDisplay : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        ChannelTraces& traces;
        AcquisitionRun& run;
        PlotModel& plot;
        PlotController& plotController;
        Measurement& measurement;
        // D1..D4, which may be the source too (settings channels 4..7).
        const DerivedTraces& derived;
    };
    explicit TriggerDisplay(Parts parts, QObject* parent = nullptr);

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    // New settings arm the trigger again.
    void Configure(const TriggerSettings& settings);
    const TriggerSettings& Settings() const { return trigger_.Settings(); }
    void Arm();
    void Force();
    // The traces are about to be replaced by a file: the picture held belongs to data that goes,
    // so the trigger starts over and the loaded points show as they do without a trigger.
    void ReleaseForLoad();
    TriggerStatus Status() const { return trigger_.Status(Now()); }

  signals:
    // The status may have changed.
    void Changed();

  private:
    static bool IsDerived(int channel) { return channel >= static_cast<int>(kChannelCount); }
    void Reconfigure();
    void Restart();
    void Tick();
    void FeedNewWords();
    void ShowEvent(std::uint64_t event);
    // Hands the X axis to the trigger or back to tracking, as the mode and the last event say.
    void ApplyHold();
    bool Live() const;
    void ShowMarks();
    // Host time in milliseconds, steady.
    std::int64_t Now() const { return steady_.elapsed(); }

    Parts parts_;
    QElapsedTimer steady_;
    Trigger trigger_;
    ChannelScaling scaling_;  // the source's, as the trigger was configured with
    bool enabled_ = false;
    std::uint64_t fedEnd_ = 0;    // running number after the last word fed
    std::vector<double> values_;  // a derived source's new values, kept for the next tick
    std::optional<double> eventX_;
};

}  // namespace tracelet
