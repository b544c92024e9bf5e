#include "SettingsLocation.h"

#include "InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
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

}  // namespace

QString SettingsFilePath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("config.dat"));
}

QString ChooseSettingsFolder(const QString& applicationFolder, const QString& fallbackFolder) {
    // An installed program keeps its settings per user even where it could write beside itself
    // (run as root, /usr/bin is writable): one user's file must not become every user's.
    if (!InstalledDataFolder(applicationFolder) && CanCreateFileIn(applicationFolder)) {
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
