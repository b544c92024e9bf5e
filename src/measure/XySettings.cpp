/*
 * Saves the XY view's choices as an ini group and reads them back. Reading starts from the
 * defaults and keeps each default when its key is missing or out of range.
 */
#include "XySettings.h"

#include "common/IniText.h"

namespace tracelet {

namespace {

const QString kGroup = QStringLiteral("XY");
// Room for CH1..CH4 and the derived channels after them.
constexpr int kMostChannels = 64;

}  // namespace

bool IsXySettingsGroup(QStringView group) {
    return group == kGroup;
}

QByteArray XySettingsIni(const XySettings& xy) {
    // Default settings produce no text, so the group appears in the file only after a change.
    if (xy == XySettings{}) {
        return {};
    }
    // Channels counted from 1, as the spectrum's and the trigger's are.
    return '\n' + IniGroupHeader(kGroup) + "XChannel=" + QByteArray::number(xy.XChannel + 1) +
           "\nYChannel=" + QByteArray::number(xy.YChannel + 1) +
           "\nPoints=" + QByteArray::number(xy.Points) +
           "\nEqualScales=" + IniFlag(xy.EqualScales) + '\n';
}

XySettings ReadXySettings(const QSettings& ini) {
    const IniGroup group(ini, kGroup);
    XySettings xy;
    // A channel is checked only against the fixed bound kMostChannels, not against the channels
    // that exist now, and is stored minus 1. X and Y may name the same channel.
    const auto channel = [&](QStringView key, int& into) {
        const std::optional<int> value = group.Integer(key);
        if (value && *value >= 1 && *value <= kMostChannels) {
            into = *value - 1;
        }
    };
    channel(u"XChannel", xy.XChannel);
    channel(u"YChannel", xy.YChannel);
    const std::optional<int> points = group.Integer(u"Points");
    // Points outside kMinPoints..kMaxPoints keep the default of 2000.
    if (points && *points >= XySettings::kMinPoints && *points <= XySettings::kMaxPoints) {
        xy.Points = *points;
    }
    // A missing EqualScales reads as false, the same as the default.
    xy.EqualScales = group.Flag(u"EqualScales", false);
    return xy;
}

}  // namespace tracelet
