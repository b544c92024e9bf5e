#pragma once

#include "LinkHealth.h"
#include "MeasureSettings.h"
#include "SamplePeriod.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace tracelet {

class AcquisitionRun;

// The measuring state the plot, the readouts, the statistics and the exports share: the user's
// settings, the run's link health and the sample period that follows from both. Changed() tells
// the views to redraw when a setting changes.
class Measurement : public QObject {
    Q_OBJECT
  public:
    explicit Measurement(const MeasureSettings& settings = {});

    // Takes the run's totals a few times a second while it runs, for the link health and the
    // measured period; RUN starts them afresh.
    void Follow(const AcquisitionRun& run);

    const MeasureSettings& Settings() const { return settings_; }
    void SetSettings(const MeasureSettings& settings);
    void SetScaling(std::size_t channel, const ChannelScaling& scaling);
    void SetTimeAxis(bool on);
    void SetUserPeriod(std::optional<double> seconds);
    // The period the target stated; nothing when the target said none.
    void SetStatedPeriod(std::optional<double> seconds);
    // The traces hold a burst of the target's recorder (see SamplePeriod), or live frames again.
    void SetBurstDivider(std::optional<int> divider);
    void SetTarget(const TargetSettings& target);
    void SetDerived(const DerivedChannels& channels);
    void SetXy(const XySettings& xy);

    const ChannelScaling& Scaling(std::size_t channel) const { return settings_.Scalings[channel]; }
    LinkHealth& Link() { return link_; }
    const LinkHealth& Link() const { return link_; }
    const SamplePeriod& Period() const { return period_; }
    // Seconds per sample when the time axis is on and a period is known; else nothing, and
    // X stays in samples.
    std::optional<double> TimeAxisPeriod() const;

  signals:
    void Changed();

  private:
    void Sample(const AcquisitionRun& run);

    MeasureSettings settings_;
    LinkHealth link_;
    SamplePeriod period_{link_};
    QElapsedTimer clock_;
    QTimer sampler_;
};

}  // namespace tracelet
