#include "ShutdownSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace tracelet {

namespace {

// A signal handler reaches nothing but process-wide state: lock-free atomics and
// async-signal-safe calls only.
constexpr int kShutdownSignals[] = {SIGTERM, SIGHUP, SIGINT};
int shutdownPipe[2] = {-1, -1};
std::atomic<int> signalsSeen{0};
struct sigaction previousActions[std::size(kShutdownSignals)];
bool installed[std::size(kShutdownSignals)] = {};

static_assert(std::atomic<int>::is_always_lock_free);

void HandleShutdownSignal(int number) {
    if (signalsSeen.fetch_add(1) > 0) {
        // The orderly end did not finish: the signal takes its default course once this returns.
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // Only the first signal writes, so the pipe never fills.
    [[maybe_unused]] const ssize_t written = ::write(shutdownPipe[1], &byte, 1);
    errno = savedErrno;
}

void KeepFromChildren(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

ShutdownSignals::ShutdownSignals() {
    signalsSeen = 0;
    if (::pipe(shutdownPipe) != 0) {
        return;  // no handlers then: a signal ends the program as it would any other
    }
    KeepFromChildren(shutdownPipe[0]);
    KeepFromChildren(shutdownPipe[1]);
    ::fcntl(shutdownPipe[0], F_SETFL, ::fcntl(shutdownPipe[0], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(shutdownPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::ReadPipe);

    struct sigaction action {};
    action.sa_handler = HandleShutdownSignal;
    action.sa_flags = SA_RESTART;  // reads and writes elsewhere carry on
    sigemptyset(&action.sa_mask);
    for (const int number : kShutdownSignals) {
        sigaddset(&action.sa_mask, number);  // one handler at a time
    }
    for (std::size_t i = 0; i < std::size(kShutdownSignals); ++i) {
        ::sigaction(kShutdownSignals[i], nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler != SIG_IGN) {
            ::sigaction(kShutdownSignals[i], &action, nullptr);
            installed[i] = true;
        }
    }
}

ShutdownSignals::~ShutdownSignals() {
    for (std::size_t i = 0; i < std::size(kShutdownSignals); ++i) {
        if (installed[i]) {
            ::sigaction(kShutdownSignals[i], &previousActions[i], nullptr);
            installed[i] = false;
        }
    }
    delete notifier_;
    for (int& fd : shutdownPipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void ShutdownSignals::ReadPipe() {
    unsigned char byte = 0;
    if (::read(shutdownPipe[0], &byte, 1) == 1) {
        notifier_->setEnabled(false);  // only the first signal ever gets here
        emit Requested();
    }
}

void IgnoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tracelet
