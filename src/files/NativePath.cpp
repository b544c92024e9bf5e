#include "NativePath.h"

#include <QFile>

namespace tracelet {

// POSIX names are bytes, Windows names UTF-16.

std::filesystem::path NativePath(const QString& name) {
#ifdef Q_OS_WIN
    return name.toStdWString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

std::filesystem::path NativePathFromArgument(const QByteArray& argument) {
    // Narrow arguments are in the system's own encoding on every platform, which is how a path
    // reads a std::string.
    return argument.toStdString();
}

QString ShownPath(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace tracelet
