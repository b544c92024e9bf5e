#pragma once

#include "Spectrum.h"
#include "SpectrumSettings.h"

#include <QString>

#include <array>
#include <optional>

namespace tracelet {

// How one channel's spectrum reads: peak or RMS amplitudes, in the channel's unit or in decibels.
// Decibels are relative to the channel's full scale when it has one (dBFS: a sine over the whole
// range reads 0 dB, as peak and as RMS), else to 1 of its unit ("dB re 1 V").
class SpectrumReading {
  public:
    // Shown for an amplitude of nothing at all.
    static constexpr double kFloorDecibels = -400.0;

    SpectrumReading(const SpectrumSettings& settings, const QString& unit,
                    const std::optional<std::array<double, 2>>& endValues);

    // What bin k shows.
    double Value(const Spectrum& spectrum, std::size_t bin) const;
    // What a sine of this peak amplitude shows.
    double SineValue(double peakAmplitude) const;
    // "V", "V rms", "dBFS", "dB re 1 V", "dB re 1 V rms"; empty for plain numbers on a linear
    // scale.
    QString Unit() const;
    bool Decibels() const { return settings_.Scale == SpectrumScale::Decibel; }

  private:
    double Shown(double amplitude) const;

    SpectrumSettings settings_;
    QString unit_;
    std::optional<double> fullScale_;  // the peak (or RMS) of a sine over the whole range
};

}  // namespace tracelet
