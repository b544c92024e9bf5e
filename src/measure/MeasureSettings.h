#pragma once

#include "ChannelScaling.h"

#include <QString>

#include <optional>

namespace tracelet {

// The measuring choices a user makes once and expects back at the next start, kept in
// tracelet.ini. The defaults show raw words against sample numbers, as the plain program does.
struct MeasureSettings {
    ChannelScalings Scalings;
    bool TimeAxis = false;
    std::optional<double> UserPeriodSeconds;

    bool operator==(const MeasureSettings&) const = default;
};

// tracelet.ini in the given folder. Missing or unreadable entries keep their defaults; a value
// out of range (fraction bits, a gain that is not a number) is ignored, not clamped.
MeasureSettings LoadMeasureSettings(const QString& iniPath);
// False when the file could not be written.
bool SaveMeasureSettings(const QString& iniPath, const MeasureSettings& settings);

}  // namespace tracelet
