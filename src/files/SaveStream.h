#pragma once

#include "AtomicSave.h"

#include <QFile>
#include <QString>

#include <filesystem>

namespace tracelet {

// A save written piece by piece, for output that grows while it is made. The bytes go to a
// temporary file beside the target, "<name>.<random>.part", so a crash leaves what was flushed
// there; Commit renames it over the target only when every write succeeded. A failure, Discard or
// destruction without Commit removes it, and the previous file stays as it was.
class SaveStream {
  public:
    // `shown` names the target in the error message.
    SaveStream(std::filesystem::path target, QString shown);
    explicit SaveStream(const std::filesystem::path& target);
    ~SaveStream();
    SaveStream(const SaveStream&) = delete;
    SaveStream& operator=(const SaveStream&) = delete;

    // Creates the temporary file, so a missing or read-only folder, or a target that is a
    // folder, fails here, before anything is produced.
    SaveResult Open();

    CheckedWriter& Writer() { return writer_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

    SaveResult Commit();
    void Discard();

    // For output that cannot be made again (a recording): closes the file and moves what was
    // written to `as` instead of removing it. False when it could not be moved.
    bool Keep(const std::filesystem::path& as);
    // A commit that fails keeps what was written at `as` (see Keep) instead of removing it.
    void KeepOnFailedCommit(std::filesystem::path as) { keepOnFailure_ = std::move(as); }

  private:
    SaveResult Failed() const { return {false, SaveErrorText(shown_)}; }

    std::filesystem::path target_;
    QString shown_;
    std::filesystem::path temporary_;
    std::filesystem::path keepOnFailure_;
    QFile file_;
    CheckedWriter writer_{file_};
};

}  // namespace tracelet
