#include "AtomicSave.h"

#include "FileMessages.h"

#include <QSaveFile>

namespace tracelet {

SaveResult SaveAtomically(const QString& path, const std::function<void(QIODevice&)>& writeBody) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        writeBody(file);
        // A failed write marks the file, and commit then discards it instead of renaming.
        if (file.commit()) {
            return {true, {}};
        }
    }
    return {false, kCantWriteFileText + QLatin1Char(' ') + path};
}

SaveResult SaveAtomically(const QString& path, const QByteArray& contents) {
    return SaveAtomically(path, [&contents](QIODevice& file) { file.write(contents); });
}

}  // namespace tracelet
