#include "SaveStream.h"

#include "NativePath.h"
#include "RegularFile.h"

#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <system_error>
#include <utility>

namespace tracelet {

namespace {

constexpr int kNameAttempts = 100;
// Rescues of one target before giving up; each failed recording makes one.
constexpr int kRescueAttempts = 10000;

std::string RandomTag() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tag(6, ' ');
    for (char& letter : tag) {
        letter = kLetters[QRandomGenerator::global()->bounded(int{sizeof kLetters - 1})];
    }
    return tag;
}

bool SyncToDisk(int descriptor) {
#ifdef Q_OS_WIN
    return _commit(descriptor) == 0;
#else
    return fsync(descriptor) == 0;
#endif
}

std::filesystem::path RescueName(const std::filesystem::path& target, int number) {
    std::filesystem::path name = target.parent_path() / target.stem();
    name += ".rescued-" + std::to_string(number);
    name += target.extension();
    return name;
}

// Gives `from` the name `to` unless that names a file already. A hard link fails on a taken
// name where a rename would replace it; where the file system has no hard links, the name is
// checked first instead.
enum class Moved { Done, NameTaken, Failed };
Moved MoveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::create_hard_link(from, to, error);
    if (!error) {
        std::filesystem::remove(from, error);
        return Moved::Done;
    }
    if (error == std::errc::file_exists || std::filesystem::exists(to, error)) {
        return Moved::NameTaken;
    }
    std::filesystem::rename(from, to, error);
    return error ? Moved::Failed : Moved::Done;
}

}  // namespace

SaveStream::SaveStream(std::filesystem::path target, QString shown)
    : target_(std::move(target)), shown_(std::move(shown)) {}

SaveStream::SaveStream(const std::filesystem::path& target)
    : SaveStream(target, ShownPath(target)) {}

SaveStream::~SaveStream() {
    Discard();
}

SaveResult SaveStream::Open() {
    std::error_code error;
    if (std::filesystem::is_symlink(target_, error)) {
        // The save goes through the link: the link stays and the file it names gets the data.
        if (auto resolved = std::filesystem::weakly_canonical(target_, error); !error) {
            target_ = std::move(resolved);
        }
    }
    // The rename would put a file in place of a pipe or a device, and cannot replace a folder.
    if (const std::optional<QString> notRegular = WhyNotRegular(target_)) {
        return Failed(*notRegular);
    }
    std::optional<OpenFailure> failure;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary_ = target_;
        temporary_ += '.';
        temporary_ += RandomTag();
        temporary_ += ".part";
        failure = OpenRegularFileForWriting(temporary_, WriteOpen::CreateNew, file_);
        if (!failure) {
            return {true, {}};
        }
        if (!failure->NameTaken) {
            break;
        }
    }
    temporary_.clear();
    return Failed(failure ? failure->Reason : QString());
}

SaveResult SaveStream::Commit() {
    if (!file_.isOpen()) {
        return Failed({});
    }
    QString reason;
    // On disk before the rename, so a power cut cannot leave the new name on an empty file.
    bool written = writer_.Flush();
    if (written && !SyncToDisk(file_.handle())) {
        reason = SystemErrorText(errno);
        written = false;
    }
    file_.close();
    // close() reports a failed final flush or close; earlier failures are the writer's.
    if (written && file_.error() != QFileDevice::NoError) {
        reason = file_.errorString();
        written = false;
    }
    if (!written && reason.isEmpty()) {
        reason = writer_.Reason();
    }
    if (written) {
        std::error_code error;
        const auto previous = std::filesystem::status(target_, error);
        if (std::filesystem::exists(previous)) {
            // The new contents keep the old file's permissions; a file system that refuses them
            // still gets the data.
            std::filesystem::permissions(temporary_, previous.permissions(), error);
        }
        std::filesystem::rename(temporary_, target_, error);
        if (!error) {
            temporary_.clear();
            return {true, {}};
        }
        reason = SystemErrorText(error.value());
    }
    if (rescueOnFailure_) {
        rescued_ = Rescue().value_or(std::filesystem::path());
    }
    Discard();
    return Failed(reason);
}

std::optional<std::filesystem::path> SaveStream::Rescue() {
    file_.close();
    for (int number = 1; !temporary_.empty() && number <= kRescueAttempts; ++number) {
        const std::filesystem::path name = RescueName(target_, number);
        const Moved moved = MoveToFreeName(temporary_, name);
        if (moved == Moved::Done) {
            temporary_.clear();
            return name;
        }
        if (moved == Moved::Failed) {
            break;
        }
    }
    Discard();
    return std::nullopt;
}

void SaveStream::Discard() {
    file_.close();
    if (!temporary_.empty()) {
        std::error_code error;
        std::filesystem::remove(temporary_, error);
        temporary_.clear();
    }
}

}  // namespace tracelet
