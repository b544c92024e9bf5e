/*
 * Holds the saved settings, the link health and the sample period built on it, and emits Changed
 * when one of them changes. Follow ties it to a run: at RUN the link figures and the clock start
 * afresh, then each 100 ms tick and each batch of appended points feed the run's totals to
 * LinkHealth, whose whole-run frame rate the period uses as its measured value. The setters other
 * than SetSettings compare before they emit, so an unchanged value costs no redraw.
 */
#include "Measurement.h"

#include "acquisition/AcquisitionRun.h"

namespace tracelet {

namespace {

// Often enough that the figures move smoothly, rarely enough to cost nothing.
constexpr int kSampleMilliseconds = 100;

}  // namespace

Measurement::Measurement(const MeasureSettings& settings) {
    sampler_.setInterval(kSampleMilliseconds);
    SetSettings(settings);
}

void Measurement::Follow(const AcquisitionRun& run) {
    connect(&run, &AcquisitionRun::RunningChanged, this, [this, &run](bool running) {
        // The link is cleared and the clock started before the first Sample, so the run's first
        // reading lies at about 0 ms against fresh totals.
        if (running) {
            link_.Start();
            clock_.start();
            Sample(run);
            sampler_.start();
        } else {
            // One last reading at STOP, so frames that came after the last tick still count in the
            // run's rate.
            Sample(run);
            sampler_.stop();
        }
    });
    connect(&sampler_, &QTimer::timeout, this, [this, &run] { Sample(run); });
    // Also as frames arrive, so the run's period is measured from the moments frames came.
    connect(&run, &AcquisitionRun::PointsAppended, this, [this, &run] { Sample(run); });
}

void Measurement::Sample(const AcquisitionRun& run) {
    link_.Record(clock_.elapsed(), run.FramesDecoded(), run.BytesReceived(), run.FailedTests(),
                 run.Join());
}

void Measurement::SetSettings(const MeasureSettings& settings) {
    settings_ = settings;
    // The period drops a value outside 1 ns..1 hour and settings_ takes back what it kept, so the
    // settings never hold a period SamplePeriod refused; e.g. 5000 s is stored as none.
    period_.SetUserSeconds(settings.UserPeriodSeconds);
    settings_.UserPeriodSeconds = period_.UserSeconds();
    emit Changed();
}

void Measurement::SetScaling(std::size_t channel, const ChannelScaling& scaling) {
    if (scaling.IsValid() && !(settings_.Scalings[channel] == scaling)) {
        settings_.Scalings[channel] = scaling;
        emit Changed();
    }
}

void Measurement::SetTimeAxis(bool on) {
    if (settings_.TimeAxis != on) {
        settings_.TimeAxis = on;
        emit Changed();
    }
}

void Measurement::SetUserPeriod(std::optional<double> seconds) {
    period_.SetUserSeconds(seconds);
    // Compared after SamplePeriod's filtering, so typing a refused period while none is set emits
    // nothing.
    if (settings_.UserPeriodSeconds != period_.UserSeconds()) {
        settings_.UserPeriodSeconds = period_.UserSeconds();
        emit Changed();
    }
}

void Measurement::SetStatedPeriod(std::optional<double> seconds) {
    const std::optional<double> before = period_.StatedSeconds();
    period_.SetStatedSeconds(seconds);
    if (period_.StatedSeconds() != before) {
        emit Changed();
    }
}

void Measurement::SetBurstDivider(std::optional<int> divider) {
    const std::optional<int> before = period_.BurstDivider();
    period_.SetBurstDivider(divider);
    if (period_.BurstDivider() != before) {
        emit Changed();
    }
}

void Measurement::SetTarget(const TargetSettings& target) {
    if (!(settings_.Target == target)) {
        settings_.Target = target;
        emit Changed();
    }
}

void Measurement::SetDerived(const DerivedChannels& channels) {
    if (!(settings_.Derived == channels)) {
        settings_.Derived = channels;
        emit Changed();
    }
}

void Measurement::SetXy(const XySettings& xy) {
    if (!(settings_.Xy == xy)) {
        settings_.Xy = xy;
        emit Changed();
    }
}

std::optional<double> Measurement::TimeAxisPeriod() const {
    return settings_.TimeAxis ? period_.Seconds() : std::nullopt;
}

}  // namespace tracelet
