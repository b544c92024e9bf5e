#include "AtomicSave.h"

#include "FileMessages.h"
#include "NativePath.h"
#include "SaveStream.h"

#include <QFileDevice>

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
    SaveStream stream(NativePath(path), path);
    if (SaveResult opened = stream.Open(); !opened) {
        return opened;
    }
    writeBody(stream.Writer());
    return stream.Commit();
}

SaveResult SaveAtomically(const QString& path, const QByteArray& contents) {
    return SaveAtomically(path, [&contents](CheckedWriter& writer) { writer.Write(contents); });
}

QString SaveErrorText(const QString& path) {
    return kCantWriteFileText + QLatin1Char(' ') + path;
}

}  // namespace tracelet
