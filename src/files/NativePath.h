#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <filesystem>

namespace tracelet {

// File names as the system spells them. A POSIX name is any bytes, not always valid UTF-8, and a
// QString cannot carry such bytes back to the system, so names that come from outside (a command
// line) stay native; QString is only for showing them.

// The name typed in the program (a dialog, a settings field).
std::filesystem::path NativePath(const QString& name);

// The name as a command-line argument spelled it, byte for byte.
std::filesystem::path NativePathFromArgument(const QByteArray& argument);

// Opens a file by its native name: an existing one for reading, or a new one for writing that
// fails when the name is taken (so no other file is ever overwritten). nullptr when it cannot.
enum class NativeOpen { Read, CreateNew };
std::FILE* OpenNativeFile(const std::filesystem::path& path, NativeOpen how);

// Opens an existing regular file by its native name into `file`, read-only; false for anything
// else. A pipe or device is refused before it is opened, since opening one could wait forever.
bool OpenRegularFileForReading(const std::filesystem::path& path, QFile& file);

// The name for messages; bytes that are not valid text show as replacement characters.
QString ShownPath(const std::filesystem::path& path);

}  // namespace tracelet
