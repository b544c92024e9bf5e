#include "SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tracelet {

namespace {

// Creating a file is the one test that every platform answers truthfully; permission bits and
// access lists can both say yes while the save would fail.
bool CanCreateFileIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("config.XXXXXX")));
    return probe.open();
}

// The install rules put the programs into <prefix>/bin and their data into <prefix>/<data dir>;
// a build tree or a folder the user copied the program into has no such neighbour.
bool IsInstalledProgramFolder(const QString& applicationFolder) {
    const QDir folder(applicationFolder);
    return QFileInfo(folder.filePath(QStringLiteral("../" TRACELET_INSTALL_DATA_DIR))).isDir();
}

}  // namespace

QString SettingsFilePath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("config.dat"));
}

QString ChooseSettingsFolder(const QString& applicationFolder, const QString& fallbackFolder) {
    // An installed program keeps its settings per user even where it could write beside itself
    // (run as root, /usr/bin is writable): one user's file must not become every user's.
    if (!IsInstalledProgramFolder(applicationFolder) && CanCreateFileIn(applicationFolder)) {
        return applicationFolder;
    }
    QDir().mkpath(fallbackFolder);
    return fallbackFolder;
}

QString SettingsFolder() {
    return ChooseSettingsFolder(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString MeasureSettingsPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("tracelet.ini"));
}

}  // namespace tracelet
