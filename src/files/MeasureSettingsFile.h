#pragma once

#include "AtomicSave.h"
#include "measure/MeasureSettings.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tracelet {

// The main window's groups of tracelet.ini in the given file. Missing or unreadable entries keep
// their defaults; a value out of range is ignored, not clamped, and `refused` (when given) gets a
// line for the user saying so.
MeasureSettings LoadMeasureSettings(const QString& iniPath, QStringList* refused = nullptr);
// Writes only these groups; the file's other groups (the terminal's) stay as they are.
SaveResult SaveMeasureSettings(const QString& iniPath, const MeasureSettings& settings);

// The same groups for a file that holds them beside others (a workspace): read from an open
// QSettings whose refusals name shownPath, and as the INI text of the groups.
MeasureSettings ReadMeasureSettings(const QSettings& ini, const QString& shownPath,
                                    QStringList* refused);
QByteArray MeasureSettingsIni(const MeasureSettings& settings);
bool IsMeasureSettingsGroup(QStringView group);

}  // namespace tracelet
