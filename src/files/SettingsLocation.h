#pragma once

#include <QString>

namespace tracelet {

// <folder>/config.dat
QString SettingsFilePath(const QString& folder);

// The application folder when a file can be created there and it is not an installed program's
// (<prefix>/bin beside the installed data folder), else the fallback folder (created when
// missing). Both reading and writing use the folder chosen here.
QString ChooseSettingsFolder(const QString& applicationFolder, const QString& fallbackFolder);

// ChooseSettingsFolder with the executable's folder and the per-user configuration folder.
QString SettingsFolder();

// tracelet.ini in the per-user configuration folder (created when missing): the settings that
// go beyond config.dat's fixed layout.
QString MeasureSettingsPath();

}  // namespace tracelet
