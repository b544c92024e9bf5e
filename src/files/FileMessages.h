#pragma once

#include <QString>

namespace tracelet {

// The texts the window and the command-line tool show for file problems, so both say the same.
inline const QString kFileErrorTitle = QStringLiteral("File Error");
inline const QString kInvalidFileText = QStringLiteral("Invalid file");
inline const QString kCantReadFileText = QStringLiteral("Can't perform file openning");
inline const QString kSettingsFileErrorText = QStringLiteral("File Open Error");
inline const QString kCantWriteFileText = QStringLiteral("Can't write file");

}  // namespace tracelet
