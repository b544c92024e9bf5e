#pragma once

#include <QByteArray>
#include <QStringView>

class QSettings;

namespace tracelet {

// The XY view's choices: the channels drawn (indexes into the channel series, CH1 = 0), how many
// of the newest points it shows and whether both axes have the same units per pixel.
struct XySettings {
    static constexpr int kMinPoints = 2;
    static constexpr int kMaxPoints = 1'500'000;

    int XChannel = 0;
    int YChannel = 1;
    int Points = 2000;
    bool EqualScales = false;

    bool operator==(const XySettings&) const = default;
};

// Kept in tracelet.ini's group [XY], written only once changed, so a file of a program without
// the view stays as it was. Values out of range keep their defaults.
bool IsXySettingsGroup(QStringView group);
QByteArray XySettingsIni(const XySettings& xy);
XySettings ReadXySettings(const QSettings& ini);

}  // namespace tracelet
