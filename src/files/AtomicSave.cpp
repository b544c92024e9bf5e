#include "AtomicSave.h"

#include "FileMessages.h"

#include <QSaveFile>

namespace tracelet {

bool CheckedWriter::Write(QByteArrayView bytes) {
    if (failed_) {
        return false;
    }
    if (!bytes.isEmpty() && device_.write(bytes.data(), bytes.size()) != bytes.size()) {
        failed_ = true;
    }
    return !failed_;
}

bool CheckedWriter::Flush() {
    if (failed_) {
        return false;
    }
    if (auto* file = qobject_cast<QFileDevice*>(&device_); file != nullptr && !file->flush()) {
        failed_ = true;
    }
    return !failed_;
}

SaveResult SaveAtomically(const QString& path,
                          const std::function<void(CheckedWriter&)>& writeBody) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        CheckedWriter writer(file);
        writeBody(writer);
        // The last buffered bytes can also meet a full disk; commit alone would not say so.
        if (!writer.Flush()) {
            file.cancelWriting();
        }
        // Commit discards the temporary file instead of renaming it when anything failed.
        if (file.commit()) {
            return {true, {}};
        }
    }
    return {false, SaveErrorText(path)};
}

SaveResult SaveAtomically(const QString& path, const QByteArray& contents) {
    return SaveAtomically(path, [&contents](CheckedWriter& writer) { writer.Write(contents); });
}

QString SaveErrorText(const QString& path) {
    return kCantWriteFileText + QLatin1Char(' ') + path;
}

}  // namespace tracelet
