#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>

namespace tracelet {

// The outcome of a save. On failure ErrorText reads "Can't write file <path>: <why>", the why as
// the system gives it ("No space left on device") when it is known.
struct SaveResult {
    bool Ok = false;
    QString ErrorText;

    explicit operator bool() const { return Ok; }
};

// Hands a save's bytes to its file and checks every write. A device counts a short write (a full
// disk, a file-size limit) as success, so the count is compared here: the first write that fails
// or comes back short fails the whole save, and later writes are skipped.
class CheckedWriter {
  public:
    explicit CheckedWriter(QIODevice& device) : device_(device) {}

    bool Write(QByteArrayView bytes);
    // Pushes buffered bytes to the file, so a crash after it keeps them.
    bool Flush();
    bool Failed() const { return failed_; }
    // Why the first failed write failed ("No space left on device"); empty when not known.
    const QString& Reason() const { return reason_; }
    // For a save whose bytes a library writes by the file's name: its failure fails the save.
    void MarkFailed(const QString& reason = {});

  private:
    void Fail();

    QIODevice& device_;
    bool failed_ = false;
    QString reason_;
};

// Writes through a temporary file in the target's folder (a SaveStream) and renames it over the
// target only when every write, the flush and the rename succeeded, so a failed save leaves the
// previous file byte for byte and no temporary file behind.
SaveResult SaveAtomically(const QString& path,
                          const std::function<void(CheckedWriter&)>& writeBody);
SaveResult SaveAtomically(const QString& path, const QByteArray& contents);

// The message of a save to path that failed, and why when known.
QString SaveErrorText(const QString& path, const QString& reason = {});

}  // namespace tracelet
