#include "SaveStream.h"

#include "NativePath.h"

#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

namespace tracelet {

namespace {

constexpr int kNameAttempts = 100;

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
    if (std::filesystem::is_directory(target_, error)) {
        return Failed();
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary_ = target_;
        temporary_ += '.';
        temporary_ += RandomTag();
        temporary_ += ".part";
        std::FILE* handle = OpenNativeFile(temporary_, NativeOpen::CreateNew);
        if (handle == nullptr) {
            if (errno == EEXIST) {
                continue;
            }
            break;
        }
        // Unbuffered here: the C stream buffers already, and every write's count reaches the
        // checked writer unchanged.
        if (file_.open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered,
                       QFileDevice::AutoCloseHandle)) {
            return {true, {}};
        }
        std::fclose(handle);
        std::filesystem::remove(temporary_, error);
        break;
    }
    temporary_.clear();
    return Failed();
}

SaveResult SaveStream::Commit() {
    if (!file_.isOpen()) {
        return Failed();
    }
    // On disk before the rename, so a power cut cannot leave the new name on an empty file.
    const bool written = writer_.Flush() && SyncToDisk(file_.handle());
    file_.close();
    // close() reports a failed final flush or close; earlier failures are the writer's.
    if (written && file_.error() == QFileDevice::NoError) {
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
    }
    if (keepOnFailure_.empty() || !Keep(keepOnFailure_)) {
        Discard();
    }
    return Failed();
}

bool SaveStream::Keep(const std::filesystem::path& as) {
    file_.close();
    if (temporary_.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary_, as, error);
    if (error) {
        return false;
    }
    temporary_.clear();
    return true;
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
