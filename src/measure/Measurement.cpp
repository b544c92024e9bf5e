#include "Measurement.h"

namespace tracelet {

void Measurement::SetSettings(const MeasureSettings& settings) {
    settings_ = settings;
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
    if (settings_.UserPeriodSeconds != period_.UserSeconds()) {
        settings_.UserPeriodSeconds = period_.UserSeconds();
        emit Changed();
    }
}

std::optional<double> Measurement::TimeAxisPeriod() const {
    return settings_.TimeAxis ? period_.Seconds() : std::nullopt;
}

}  // namespace tracelet
