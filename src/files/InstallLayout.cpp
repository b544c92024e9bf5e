/*
 * Finds the running executable's folder and, relative to it, the install data folder, which exists
 * only in an installed layout.
 */
#include "InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace tracelet {

QString ProgramFolder() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    std::error_code error;
    // With no application object, the /proc/self/exe link names the executable; where that link
    // cannot be read, the result is empty.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QString::fromStdString(program.parent_path().string());
}

std::optional<QString> InstalledDataFolder(const QString& programFolder) {
    const QString data = QDir::cleanPath(
        QDir(programFolder).filePath(QStringLiteral("../" TRACELET_INSTALL_DATA_DIR)));
    // A missing path, or a file in place of a folder, means not installed.
    if (!QFileInfo(data).isDir()) {
        return std::nullopt;
    }
    return data;
}

}  // namespace tracelet
