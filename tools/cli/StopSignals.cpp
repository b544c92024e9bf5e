#include "StopSignals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace tracelet::cli {

namespace {

// The repeated signal's handler can reach nothing but process-wide state, and may touch only
// lock-free atomics and async-signal-safe calls.
std::atomic<const char*> abortPath{nullptr};
// The output's target and the identity of the file that a commit renames over it.
std::atomic<const char*> committedPath{nullptr};
std::atomic<dev_t> committedDevice{0};
std::atomic<ino_t> committedInode{0};
std::atomic<int> committedStatus{0};

static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<dev_t>::is_always_lock_free);
static_assert(std::atomic<ino_t>::is_always_lock_free);

// Whether the target is the finished output: the rename is atomic, so it is either the new file
// or still the previous one.
bool OutputCommitted() {
    const char* target = committedPath.load();
    struct stat info {};
    return target != nullptr && ::stat(target, &info) == 0 &&
           info.st_dev == committedDevice.load() && info.st_ino == committedInode.load();
}

void EndNow(int number) {
    if (OutputCommitted()) {
        ::_exit(committedStatus.load());
    }
    if (const char* path = abortPath.load(); path != nullptr) {
        ::unlink(path);
    }
    ::_exit(128 + number);
}

}  // namespace

StopSignals::StopSignals() : pipe_(EndNow) {
    connect(&pipe_, &SignalPipe::Requested, this, &StopSignals::StopRequested);
}

StopSignals::~StopSignals() {
    abortPath = nullptr;
    committedPath = nullptr;
}

void StopSignals::RemoveOnAbort(const std::filesystem::path& path) {
    abortPath = nullptr;
    abortPath_ = path.string();
    abortPath = abortPath_.c_str();
}

void StopSignals::ExitWithOnceCommitted(const std::filesystem::path& target, int status) {
    committedPath = nullptr;
    struct stat info {};
    if (::stat(abortPath_.c_str(), &info) != 0) {
        return;
    }
    committedPath_ = target.string();
    committedDevice = info.st_dev;
    committedInode = info.st_ino;
    committedStatus = status;
    committedPath = committedPath_.c_str();
}

QString SignalName(int signalNumber) {
    switch (signalNumber) {
        case SIGINT:
            return QStringLiteral("SIGINT");
        case SIGTERM:
            return QStringLiteral("SIGTERM");
        case SIGHUP:
            return QStringLiteral("SIGHUP");
        default:
            return QStringLiteral("signal %1").arg(signalNumber);
    }
}

}  // namespace tracelet::cli
