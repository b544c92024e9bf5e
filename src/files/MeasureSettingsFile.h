#pragma once

#include "measure/MeasureSettings.h"

#include <QString>

namespace tracelet {

// tracelet.ini in the given folder. Missing or unreadable entries keep their defaults; a value
// out of range (fraction bits, a gain that is not a number) is ignored, not clamped.
MeasureSettings LoadMeasureSettings(const QString& iniPath);
// False when the file could not be written.
bool SaveMeasureSettings(const QString& iniPath, const MeasureSettings& settings);

}  // namespace tracelet
