#include "MatWriterLibrary.h"

#include "InstallLayout.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cerrno>

namespace tracelet {

namespace {

QString& GivenFolder() {
    static QString folder;
    return folder;
}

// The module once loaded, and from where: a test pointing elsewhere loads that path instead.
struct LoadedModule {
    QString Path;
    const TraceletMatWriter* Writer = nullptr;
};

LoadedModule& Loaded() {
    static LoadedModule loaded;
    return loaded;
}

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("the MATLAB writer %1 could not be loaded: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

MatWriterModule Load(const QString& path) {
    if (path.isEmpty()) {
        return {nullptr, Failure(QStringLiteral(TRACELET_MAT_WRITER_FILE),
                                 QStringLiteral("the program's own folder is not known"))};
    }
    // QLibrary names the path twice around the system's reason; a missing file says it plainly.
    if (!QFileInfo::exists(path)) {
        return {nullptr, Failure(path, SystemErrorText(ENOENT))};
    }
    QLibrary library(path);
    if (!library.load()) {
        return {nullptr, Failure(path, library.errorString())};
    }
    const auto version = reinterpret_cast<TraceletMatWriterVersionFunction>(
        library.resolve(TRACELET_MAT_WRITER_VERSION_SYMBOL));
    const auto writer =
        reinterpret_cast<TraceletMatWriterFunction>(library.resolve(TRACELET_MAT_WRITER_SYMBOL));
    // The structs the module reads are this build's: a module of another build could misread them.
    if (version == nullptr || writer == nullptr ||
        qstrcmp(version(), TRACELET_MAT_WRITER_VERSION) != 0) {
        const QString found =
            version != nullptr ? QString::fromUtf8(version()) : QStringLiteral("unknown");
        library.unload();
        return {nullptr,
                Failure(path, QStringLiteral("it is version %1, this program needs version %2")
                                  .arg(found, QStringLiteral(TRACELET_MAT_WRITER_VERSION)))};
    }
    const TraceletMatWriter* functions = writer();
    if (functions == nullptr) {
        library.unload();
        return {nullptr, Failure(path, QStringLiteral("it has no writer"))};
    }
    // The library stays loaded: QLibrary unloads only when asked.
    return {functions, {}};
}

}  // namespace

MatWriterModule LoadMatWriter() {
    const QString path = MatWriterPath();
    LoadedModule& loaded = Loaded();
    if (loaded.Writer != nullptr && loaded.Path == path) {
        return {loaded.Writer, {}};
    }
    MatWriterModule module = Load(path);
    if (module.Writer != nullptr) {
        loaded = {path, module.Writer};
    }
    return module;
}

QString MatWriterPath() {
    QString folder = GivenFolder();
    if (folder.isEmpty()) {
        const QString program = ProgramFolder();
        // A relative path would be looked up in the current folder or the system's.
        if (program.isEmpty()) {
            return {};
        }
        folder = InstalledDataFolder(program).value_or(
            QDir::cleanPath(QDir(program).filePath(QStringLiteral("../lib"))));
    }
    return QDir(folder).filePath(QStringLiteral(TRACELET_MAT_WRITER_FILE));
}

void SetMatWriterFolder(const QString& folder) {
    GivenFolder() = folder;
}

}  // namespace tracelet
