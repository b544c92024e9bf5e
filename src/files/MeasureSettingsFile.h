#pragma once

#include "AtomicSave.h"
#include "measure/MeasureSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class QSettings;

namespace tracelet {

// tracelet.ini in the given folder. Missing or unreadable entries keep their defaults; a value
// out of range (fraction bits, a gain that is not a number or 0, a sample period outside 1 ns ..
// 1 hour) is ignored, not clamped, and `refused` (when given) gets a line for the user saying so.
MeasureSettings LoadMeasureSettings(const QString& iniPath, QStringList* refused = nullptr);
// Writes only the measuring groups; the file's other groups (the terminal's) stay as they are.
SaveResult SaveMeasureSettings(const QString& iniPath, const MeasureSettings& settings);

// tracelet.ini has more than one writer (the measuring settings at program close, the terminal
// when its window closes), each owning some of its groups. A save replaces the groups for which
// `owns` (given the group name) is true by `groupsText`, whole groups in INI layout, put where
// the first owned group was (else at the end); every other group is kept byte for byte as it is
// on disk now, so no writer drops another's settings, whatever the order of the saves. Fails
// without writing when the file exists but cannot be read.
SaveResult SaveIniGroups(const QString& iniPath, const std::function<bool(QStringView)>& owns,
                         const QByteArray& groupsText);

// Flags are written as "true" or "false"; reading takes only those two words, anything else keeps
// the default.
QByteArray IniFlag(bool value);
bool ReadIniFlag(const QSettings& ini, const QString& key, bool defaultValue);

// The name a QSettings reading tracelet.ini is given: the file's, unless something other than a
// regular file has that name. QSettings would wait in the open of a pipe forever, so such a name
// reads as no file (empty).
QString IniPathToRead(const QString& iniPath);

// A text value quoted so that QSettings reads it back exactly: quotes, backslashes and control
// characters escaped.
QByteArray IniQuoted(const QString& text);

}  // namespace tracelet
