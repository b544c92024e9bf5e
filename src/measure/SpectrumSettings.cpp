/*
 * Writes and reads the group [Spectrum]. SpectrumSettingsIni emits text only when the settings
 * differ from the defaults. ReadSpectrumSettings starts from the defaults and overrides each entry
 * that IniGroup reads back. The name tables are indexed by enum value, so their order must follow
 * each enum's declaration.
 */
#include "SpectrumSettings.h"

#include "common/IniText.h"

#include <array>

namespace tracelet {

namespace {

const QString kGroup = QStringLiteral("Spectrum");
// Indexed by SpectrumWindow and sized by kSpectrumWindowCount, so a new window needs its name here
// in the same place.
const std::array<const char*, kSpectrumWindowCount> kWindowNames{"Rectangular", "Hann", "Hamming",
                                                                 "BlackmanHarris", "FlatTop"};
const std::array<const char*, 2> kAmplitudeNames{"Peak", "RMS"};
const std::array<const char*, 2> kScaleNames{"Linear", "dB"};

}  // namespace

bool IsSpectrumSettingsGroup(QStringView group) {
    return group == kGroup;
}

QByteArray SpectrumSettingsIni(const SpectrumSettings& spectrum) {
    // All defaults write nothing at all.
    if (spectrum == SpectrumSettings{}) {
        return {};
    }
    // The file counts channels from 1: channel 0 is written "Channel=1", and kAllVisible is
    // written "All".
    const QByteArray channel = spectrum.Channel == SpectrumSettings::kAllVisible
                                   ? QByteArray("All")
                                   : QByteArray::number(spectrum.Channel + 1);
    // The leading newline parts this group from the text before it.
    return '\n' + IniGroupHeader(kGroup) + "Channel=" + channel +
           "\nWindow=" + kWindowNames[static_cast<std::size_t>(spectrum.Window)] +
           "\nAmplitude=" + kAmplitudeNames[static_cast<std::size_t>(spectrum.Amplitude)] +
           "\nScale=" + kScaleNames[static_cast<std::size_t>(spectrum.Scale)] + '\n';
}

SpectrumSettings ReadSpectrumSettings(const QSettings& ini) {
    const IniGroup group(ini, kGroup);
    SpectrumSettings spectrum;
    // Channels beyond those the window has at start fall back when the dock lists them.
    if (const std::optional<int> channel = group.Integer(u"Channel"); channel && *channel >= 1) {
        spectrum.Channel = *channel - 1;
    }
    // Choice gives the position of the entry among the names, which is the enum value.
    if (const std::optional<int> window = group.Choice(u"Window", kWindowNames)) {
        spectrum.Window = static_cast<SpectrumWindow>(*window);
    }
    if (const std::optional<int> amplitude = group.Choice(u"Amplitude", kAmplitudeNames)) {
        spectrum.Amplitude = static_cast<SpectrumAmplitude>(*amplitude);
    }
    if (const std::optional<int> scale = group.Choice(u"Scale", kScaleNames)) {
        spectrum.Scale = static_cast<SpectrumScale>(*scale);
    }
    return spectrum;
}

}  // namespace tracelet
