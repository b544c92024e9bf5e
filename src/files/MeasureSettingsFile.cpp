/*
 * Reads and writes the main window's measurement settings as INI groups, with each kind of setting
 * handled by its own reader, INI writer and group test. Loading opens the file under the name
 * IniPathToRead gives, then fills every part from it. Saving joins all the groups' text and passes
 * it to SaveIniGroups, with IsMeasureSettingsGroup choosing which groups on disk are replaced.
 * Each kind must appear in all three lists, or it would be read but not written, or written twice
 * beside its old copy.
 */
#include "MeasureSettingsFile.h"

#include "IniGroupsFile.h"
#include "NativePath.h"
#include "common/IniText.h"
#include "measure/DerivedSettings.h"

namespace tracelet {

// The groups in the order the file has them.
MeasureSettings ReadMeasureSettings(const QSettings& ini, const QString& shownPath,
                                    QStringList* refused) {
    MeasureSettings settings;
    // Only the scaling part of the settings is assigned here; the other parts fill their own
    // members below.
    static_cast<ScalingSettings&>(settings) =
        ReadScalingSettings(ini, shownPath, IniRefusals(refused));
    settings.Variables = ReadVariableAssignments(ini);
    settings.Trigger = ReadTriggerSettings(ini);
    settings.Target = ReadTargetSettings(ini);
    settings.Derived = ReadDerivedSettings(ini, shownPath, IniRefusals(refused));
    settings.Spectrum = ReadSpectrumSettings(ini);
    settings.Xy = ReadXySettings(ini);
    return settings;
}

QByteArray MeasureSettingsIni(const MeasureSettings& settings) {
    // The texts are joined in the same order as the reads, so a file written fresh lists the
    // groups in that order.
    return ScalingSettingsIni(settings) + VariableAssignmentsIni(settings.Variables) +
           TriggerSettingsIni(settings.Trigger) + TargetSettingsIni(settings.Target) +
           DerivedSettingsIni(settings.Derived) + SpectrumSettingsIni(settings.Spectrum) +
           XySettingsIni(settings.Xy);
}

bool IsMeasureSettingsGroup(QStringView group) {
    return IsScalingSettingsGroup(group) || IsVariableAssignmentsGroup(group) ||
           IsTriggerSettingsGroup(group) || IsTargetSettingsGroup(group) ||
           IsDerivedSettingsGroup(group) || IsSpectrumSettingsGroup(group) ||
           IsXySettingsGroup(group);
}

MeasureSettings LoadMeasureSettings(const QString& iniPath, QStringList* refused) {
    const QSettings ini(IniPathToRead(iniPath), QSettings::IniFormat);
    // Refusals name the path as the system spells it, decoded for display.
    return ReadMeasureSettings(ini, ShownPath(NativePath(iniPath)), refused);
}

SaveResult SaveMeasureSettings(const QString& iniPath, const MeasureSettings& settings) {
    return SaveIniGroups(iniPath, IsMeasureSettingsGroup, MeasureSettingsIni(settings));
}

}  // namespace tracelet
