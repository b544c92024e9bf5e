#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>

namespace tracelet {

// File names as the system spells them. A POSIX name is any bytes, not always valid UTF-8, and a
// QString cannot carry such bytes back to the system, so names that come from outside (a command
// line) stay native; QString is only for showing them.

// The name typed in the program (a dialog, a settings field).
std::filesystem::path NativePath(const QString& name);

// The name as a command-line argument spelled it, byte for byte.
std::filesystem::path NativePathFromArgument(const QByteArray& argument);

// The name for messages; bytes that are not valid text show as replacement characters.
QString ShownPath(const std::filesystem::path& path);

}  // namespace tracelet
