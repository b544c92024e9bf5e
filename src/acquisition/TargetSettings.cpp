/*
 * Writes and reads the [Target] group of the settings file. The group is written only when the
 * settings differ from the defaults, and a missing Features key reads as false.
 */
#include "TargetSettings.h"

#include "common/IniText.h"

namespace tracelet {

namespace {

const QString kGroup = QStringLiteral("Target");

}  // namespace

bool IsTargetSettingsGroup(QStringView group) {
    return group == kGroup;
}

QByteArray TargetSettingsIni(const TargetSettings& target) {
    if (target == TargetSettings{}) {
        return {};
    }
    return '\n' + IniGroupHeader(kGroup) + "Features=" + IniFlag(target.Features) + '\n';
}

TargetSettings ReadTargetSettings(const QSettings& ini) {
    const IniGroup group(ini, kGroup);
    return {group.Flag(u"Features", false)};
}

}  // namespace tracelet
