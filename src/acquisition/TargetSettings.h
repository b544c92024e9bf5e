#pragma once

#include <QByteArray>
#include <QStringView>

class QSettings;

namespace tracelet {

// Whether RUN greets the target with the link extension. Off, a run sends and reads only the
// plain link, exactly as a target without the extension expects.
struct TargetSettings {
    bool Features = false;

    bool operator==(const TargetSettings&) const = default;
};

// Kept in tracelet.ini's group [Target], written only once the features were turned on so the
// plain program's file stays as it was.
bool IsTargetSettingsGroup(QStringView group);
QByteArray TargetSettingsIni(const TargetSettings& target);
TargetSettings ReadTargetSettings(const QSettings& ini);

}  // namespace tracelet
