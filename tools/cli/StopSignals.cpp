#include "StopSignals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace tracelet::cli {

namespace {

// A signal handler can reach nothing but process-wide state, and may touch only lock-free atomics
// and async-signal-safe calls.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
int stopPipe[2] = {-1, -1};
std::atomic<int> signalsSeen{0};
std::atomic<const char*> abortPath{nullptr};
// The output's target and the identity of the file that a commit renames over it.
std::atomic<const char*> committedPath{nullptr};
std::atomic<dev_t> committedDevice{0};
std::atomic<ino_t> committedInode{0};
std::atomic<int> committedStatus{0};
struct sigaction previousActions[std::size(kStopSignals)];
bool installed[std::size(kStopSignals)] = {};

static_assert(std::atomic<int>::is_always_lock_free);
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

void HandleStopSignal(int number) {
    if (signalsSeen.fetch_add(1) > 0) {
        if (OutputCommitted()) {
            ::_exit(committedStatus.load());
        }
        if (const char* path = abortPath.load(); path != nullptr) {
            ::unlink(path);
        }
        ::_exit(128 + number);
    }
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // The pipe never fills: only the first signal writes to it.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

void KeepFromChildren(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

StopSignals::StopSignals() {
    signalsSeen = 0;
    if (::pipe(stopPipe) != 0) {
        return;  // no handlers then: a signal ends the tool as it would any program
    }
    KeepFromChildren(stopPipe[0]);
    KeepFromChildren(stopPipe[1]);
    ::fcntl(stopPipe[0], F_SETFL, ::fcntl(stopPipe[0], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::ReadPipe);

    struct sigaction action {};
    action.sa_handler = HandleStopSignal;
    action.sa_flags = SA_RESTART;  // reads and writes elsewhere carry on after the first signal
    sigemptyset(&action.sa_mask);
    for (const int number : kStopSignals) {
        sigaddset(&action.sa_mask, number);  // one handler at a time
    }
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler != SIG_IGN) {
            ::sigaction(kStopSignals[i], &action, nullptr);
            installed[i] = true;
        }
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        if (installed[i]) {
            ::sigaction(kStopSignals[i], &previousActions[i], nullptr);
            installed[i] = false;
        }
    }
    abortPath = nullptr;
    committedPath = nullptr;
    delete notifier_;
    for (int& fd : stopPipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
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

void StopSignals::ReadPipe() {
    unsigned char byte = 0;
    if (::read(stopPipe[0], &byte, 1) == 1) {
        notifier_->setEnabled(false);  // only the first signal ever gets here
        emit StopRequested(byte);
    }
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
