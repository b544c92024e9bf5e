#pragma once

#include "Spectrum.h"

#include <QByteArray>
#include <QStringView>

class QSettings;

namespace tracelet {

// Amplitudes as the peak of a sine or as its RMS.
enum class SpectrumAmplitude { Peak, Rms };
// Amplitudes in the channel's unit, or in decibels.
enum class SpectrumScale { Linear, Decibel };

// What the user picks in the Spectrum dock.
struct SpectrumSettings {
    static constexpr int kAllVisible = -1;

    int Channel = kAllVisible;  // a channel of the series, or every visible one
    SpectrumWindow Window = SpectrumWindow::Hann;
    SpectrumAmplitude Amplitude = SpectrumAmplitude::Peak;
    SpectrumScale Scale = SpectrumScale::Decibel;

    bool operator==(const SpectrumSettings&) const = default;
};

// Kept in tracelet.ini's group [Spectrum], written only once something was picked so the plain
// program's file stays as it was. A bad entry keeps its default, the others still count.
bool IsSpectrumSettingsGroup(QStringView group);
QByteArray SpectrumSettingsIni(const SpectrumSettings& spectrum);
SpectrumSettings ReadSpectrumSettings(const QSettings& ini);

}  // namespace tracelet
