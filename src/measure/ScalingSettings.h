#pragma once

#include "ChannelScaling.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

class QSettings;

namespace tracelet {

class IniRefusals;

// How the channels' words are read as values and what the X axis counts, kept in tracelet.ini's
// groups [Channel1]..[Channel4] and [Time]. The defaults show raw words against sample numbers,
// as the plain program does.
struct ScalingSettings {
    ChannelScalings Scalings;
    bool TimeAxis = false;
    std::optional<double> UserPeriodSeconds;

    bool operator==(const ScalingSettings&) const = default;
};

bool IsScalingSettingsGroup(QStringView group);
QByteArray ScalingSettingsIni(const ScalingSettings& settings);
// Missing or unreadable entries keep their defaults; a value out of range (fraction bits, a gain
// that is not a number or 0, a sample period outside 1 ns .. 1 hour) is ignored, not clamped, and
// refused with a line naming shownPath.
ScalingSettings ReadScalingSettings(const QSettings& ini, const QString& shownPath,
                                    const IniRefusals& refusals);

}  // namespace tracelet
