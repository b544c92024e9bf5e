#pragma once

#include "AtomicSave.h"

#include <QFile>
#include <QString>

#include <filesystem>
#include <optional>

namespace tracelet {

// A save written piece by piece, for output that grows while it is made. The bytes go to a
// temporary file beside the target, "<name>.<random>.part", so a crash leaves what was flushed
// there; Commit renames it over the target only when every write succeeded. A failure, Discard or
// destruction without Commit removes it, and the previous file stays as it was. Only a regular
// file (or a new name) is a target: a pipe or a device is refused at Open.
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
    // The message for the writer's failure, with the reason it gave.
    SaveResult WriteFailure() const { return Failed(writer_.Reason()); }

    SaveResult Commit();
    void Discard();

    // For output that cannot be made again (a recording): closes the file and keeps what was
    // written beside the target under a name of its own, "<stem>.rescued-<n><extension>" with
    // the first n that names no file, so a rescue never replaces anything and the name still
    // tells the file's kind ("run.rescued-1.csv"). Where it went; nothing when it could not be
    // kept, and then it is removed.
    std::optional<std::filesystem::path> Rescue();
    // A commit that fails rescues what was written (see Rescue) instead of removing it.
    void RescueOnFailedCommit() { rescueOnFailure_ = true; }
    // Where the failed commit's rescue went; empty when there was none.
    const std::filesystem::path& Rescued() const { return rescued_; }

  private:
    SaveResult Failed(const QString& reason) const {
        return {false, SaveErrorText(shown_, reason)};
    }

    std::filesystem::path target_;
    QString shown_;
    std::filesystem::path temporary_;
    bool rescueOnFailure_ = false;
    std::filesystem::path rescued_;
    QFile file_;
    CheckedWriter writer_{file_};
};

}  // namespace tracelet
