#include "SignalPipe.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <iterator>

namespace tracelet {

namespace {

// A signal handler reaches nothing but process-wide state: lock-free atomics and
// async-signal-safe calls only.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
int signalPipe[2] = {-1, -1};
std::atomic<int> signalsSeen{0};
std::atomic<std::int64_t> firstSignalNanoseconds{0};
// timeout(1) and some session managers deliver one request twice, to the process and to its
// group, microseconds apart; no one asks twice within this.
constexpr std::int64_t kSameRequestNanoseconds = 100'000'000;
std::atomic<SignalPipe::RepeatHandler> repeatHandler{nullptr};
struct sigaction previousActions[std::size(kEndSignals)];
bool installed[std::size(kEndSignals)] = {};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::int64_t MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}
static_assert(std::atomic<SignalPipe::RepeatHandler>::is_always_lock_free);

void HandleEndSignal(int number) {
    const std::int64_t now = MonotonicNanoseconds();
    if (signalsSeen.fetch_add(1) > 0) {
        // 0: the first one, on another thread, has not stored its time yet: the same request.
        const std::int64_t first = firstSignalNanoseconds.load();
        if (first != 0 && now - first >= kSameRequestNanoseconds) {
            repeatHandler.load()(number);
        }
        return;
    }
    firstSignalNanoseconds = now;
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // Only the first signal writes, so the pipe never fills.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void KeepFromChildren(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

SignalPipe::SignalPipe(RepeatHandler onRepeat) {
    signalsSeen = 0;
    firstSignalNanoseconds = 0;
    repeatHandler = onRepeat;
    if (::pipe(signalPipe) != 0) {
        return;  // no handlers then: a signal ends the program as it would any other
    }
    KeepFromChildren(signalPipe[0]);
    KeepFromChildren(signalPipe[1]);
    ::fcntl(signalPipe[0], F_SETFL, ::fcntl(signalPipe[0], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalPipe::ReadPipe);

    struct sigaction action {};
    action.sa_handler = HandleEndSignal;
    action.sa_flags = SA_RESTART;  // reads and writes elsewhere carry on
    sigemptyset(&action.sa_mask);
    for (const int number : kEndSignals) {
        sigaddset(&action.sa_mask, number);  // one handler at a time
    }
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
        ::sigaction(kEndSignals[i], nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler != SIG_IGN) {
            ::sigaction(kEndSignals[i], &action, nullptr);
            installed[i] = true;
        }
    }
}

SignalPipe::~SignalPipe() {
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
        if (installed[i]) {
            ::sigaction(kEndSignals[i], &previousActions[i], nullptr);
            installed[i] = false;
        }
    }
    delete notifier_;
    for (int& fd : signalPipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void SignalPipe::EndAsTheSignalWould(int signalNumber) {
    // The signal is blocked while its handler runs: it takes its default course on return.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void SignalPipe::ReadPipe() {
    unsigned char byte = 0;
    if (::read(signalPipe[0], &byte, 1) == 1) {
        notifier_->setEnabled(false);  // only the first signal ever gets here
        emit Requested(byte);
    }
}

void IgnoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tracelet
