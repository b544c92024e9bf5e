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

std::FILE* OpenNativeFile(const std::filesystem::path& path, NativeOpen how) {
#ifdef Q_OS_WIN
    return _wfopen(path.c_str(), how == NativeOpen::Read ? L"rb" : L"wbx");
#else
    return std::fopen(path.c_str(), how == NativeOpen::Read ? "rb" : "wbx");
#endif
}

bool OpenRegularFileForReading(const std::filesystem::path& path, QFile& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    std::FILE* handle = OpenNativeFile(path, NativeOpen::Read);
    if (handle == nullptr) {
        return false;
    }
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        std::fclose(handle);
        return false;
    }
    return true;
}

QString ShownPath(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace tracelet
