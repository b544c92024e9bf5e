/*
 * Provides the checked path every save takes. SaveAtomically opens a SaveStream, lets the caller's
 * body write through its CheckedWriter, then commits. The writer keeps its first failure and that
 * failure's reason, so every later write or flush does nothing.
 */
#include "AtomicSave.h"

#include "FileMessages.h"
#include "NativePath.h"
#include "RegularFile.h"
#include "SaveStream.h"

#include <QFileDevice>

#include <cerrno>

namespace tracelet {

bool CheckedWriter::Write(QByteArrayView bytes) {
    if (failed_) {
        return false;
    }
    // A short write reports no error of its own; the system's reason is in errno.
    errno = 0;
    // An empty view never touches the device, so it cannot fail.
    if (!bytes.isEmpty() && device_.write(bytes.data(), bytes.size()) != bytes.size()) {
        Fail();
    }
    return !failed_;
}

bool CheckedWriter::Flush() {
    if (failed_) {
        return false;
    }
    errno = 0;
    // Only a file device is flushed; any other device counts as flushed.
    if (auto* file = qobject_cast<QFileDevice*>(&device_); file != nullptr && !file->flush()) {
        Fail();
    }
    return !failed_;
}

void CheckedWriter::MarkFailed(const QString& reason) {
    // The first reason wins, and later failures keep it.
    if (!failed_) {
        reason_ = reason;
    }
    failed_ = true;
}

void CheckedWriter::Fail() {
    const int error = errno;
    const auto* file = qobject_cast<const QFileDevice*>(&device_);
    // errno comes first, then the file's own error text; otherwise the reason is empty, and
    // SaveErrorText leaves it out.
    MarkFailed(error != 0                                                 ? SystemErrorText(error)
               : file != nullptr && file->error() != QFileDevice::NoError ? file->errorString()
                                                                          : QString());
}

SaveResult SaveAtomically(const QString& path,
                          const std::function<void(CheckedWriter&)>& writeBody) {
    SaveStream stream(NativePath(path), path);
    // A failed open is returned as it is, and the body is never called.
    if (SaveResult opened = stream.Open(); !opened) {
        return opened;
    }
    writeBody(stream.Writer());
    return stream.Commit();
}

SaveResult SaveAtomically(const QString& path, const QByteArray& contents) {
    return SaveAtomically(path, [&contents](CheckedWriter& writer) { writer.Write(contents); });
}

QString SaveErrorText(const QString& path, const QString& reason) {
    QString text = kCantWriteFileText + QLatin1Char(' ') + path;
    if (!reason.isEmpty()) {
        text += QStringLiteral(": ") + reason;
    }
    return text;
}

}  // namespace tracelet
