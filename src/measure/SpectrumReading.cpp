/*
 * Turns a spectrum's peak amplitudes into what one channel's view shows. The constructor fixes the
 * decibel reference from the channel's end values. Value and SineValue turn sines into RMS when
 * that is picked, Shown applies decibels, and Unit names the result to match.
 */
#include "SpectrumReading.h"

#include <cmath>
#include <numbers>

namespace tracelet {

SpectrumReading::SpectrumReading(const SpectrumSettings& settings, const QString& unit,
                                 const std::optional<std::array<double, 2>>& endValues)
    : settings_(settings), unit_(unit) {
    if (endValues) {
        // Half the span of the end values is the peak of a sine that fills the range. Ends -10 and
        // 10 give 10, or 7.07 as RMS, so that sine reads 0 dBFS either way.
        const double halfRange = std::abs((*endValues)[1] - (*endValues)[0]) / 2.0;
        // Equal ends leave no full scale, so decibels fall back to 1 of the unit.
        if (halfRange > 0.0) {
            fullScale_ = settings.Amplitude == SpectrumAmplitude::Rms
                             ? halfRange / std::numbers::sqrt2
                             : halfRange;
        }
    }
}

double SpectrumReading::Value(const Spectrum& spectrum, std::size_t bin) const {
    const double amplitude = spectrum.Amplitudes[bin];
    // DC and Nyquist hold a constant and an alternation, not sines: each is its own RMS.
    const bool sine = bin > 0 && bin + 1 < spectrum.Bins();
    return sine ? SineValue(amplitude) : Shown(amplitude);
}

double SpectrumReading::SineValue(double peakAmplitude) const {
    return Shown(settings_.Amplitude == SpectrumAmplitude::Rms ? peakAmplitude / std::numbers::sqrt2
                                                               : peakAmplitude);
}

double SpectrumReading::Shown(double amplitude) const {
    if (!Decibels()) {
        return amplitude;
    }
    const double reference = fullScale_.value_or(1.0);
    // Zero or negative amplitudes, and anything quieter than the floor, show kFloorDecibels, so
    // log10 never sees zero.
    return amplitude > 0.0 ? std::max(20.0 * std::log10(amplitude / reference), kFloorDecibels)
                           : kFloorDecibels;
}

QString SpectrumReading::Unit() const {
    const QString rms =
        settings_.Amplitude == SpectrumAmplitude::Rms ? QStringLiteral(" rms") : QString();
    if (!Decibels()) {
        // RMS without a unit reads "rms", with no leading space.
        return rms.isEmpty() || !unit_.isEmpty() ? unit_ + rms : QStringLiteral("rms");
    }
    if (fullScale_) {
        return QStringLiteral("dBFS");
    }
    return unit_.isEmpty() ? QStringLiteral("dB re 1") + rms
                           : QStringLiteral("dB re 1 %1").arg(unit_) + rms;
}

}  // namespace tracelet
