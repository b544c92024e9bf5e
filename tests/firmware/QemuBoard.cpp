/*
 * Runs a firmware ELF on QEMU's emulated lm3s6965evb board with its serial port on a
 * pseudo-terminal. The constructor spawns QEMU with both output streams on a pipe, reads the pty
 * path from that output, and holds the pty raw at an idle speed. It then starts a thread that
 * counts the bytes the board sends until another program changes that speed. WaitUntilSettled
 * waits on that count, so it must run before the tool opens the port. The destructor stops the
 * thread, kills QEMU and closes both descriptors.
 */
#include "QemuBoard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace tracelet::testing {

namespace {

// Waits for `fd` to become readable within what is left until `deadline`.
bool ReadableBefore(int fd, std::chrono::steady_clock::time_point deadline) {
    // Cut to whole milliseconds, so under 1 ms left counts as expired, and poll never gets 0
    // (return at once) or a negative timeout (wait forever).
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        return false;
    }
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, static_cast<int>(left.count())) > 0;
}

// A speed no capture uses: a change means a program has taken the line.
constexpr speed_t kIdleSpeed = B50;

}  // namespace

QemuBoard::QemuBoard(const std::string& qemu, const std::string& elf) {
    int output[2];
    if (::pipe(output) != 0) {
        error_ = "no pipe for QEMU's output";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> arguments{qemu, "-M",      "lm3s6965evb", "-nographic", "-kernel",
                                       elf,  "-serial", "pty",         "-monitor",   "none"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, qemu.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        error_ = "cannot start " + qemu;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    // With the parent's write end closed just above, a QEMU that exits ends ReadLineWith at
    // end-of-file instead of at its timeout.
    output_ = output[0];
    if (pid_ < 0) {
        return;
    }

    // "char device redirected to /dev/pts/N (label serial0)"
    const std::string lead = "redirected to ";
    const std::string line = ReadLineWith(lead, std::chrono::seconds(10));
    const auto at = line.find(lead);
    if (at == std::string::npos) {
        error_ = "QEMU did not name its pty: '" + line + "'";
        return;
    }
    const auto start = at + lead.size();
    // From "char device redirected to /dev/pts/3 (label serial0)" this takes "/dev/pts/3", up to
    // the next space; with no space, find gives npos and the rest of the line is taken.
    devicePath_ = line.substr(start, line.find(' ', start) - start);
    if (HoldPty()) {
        drain_ = std::jthread([this](const std::stop_token& stop) { DrainUntilTaken(stop); });
    }
}

QemuBoard::~QemuBoard() {
    // The thread reads pty_, so it is joined before pty_ is closed.
    if (drain_.joinable()) {
        drain_.request_stop();
        drain_.join();
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pty_ >= 0) {
        ::close(pty_);
    }
    if (output_ >= 0) {
        ::close(output_);
    }
}

// The first line of QEMU's output that holds `text`; on a timeout, the line cut short.
std::string QemuBoard::ReadLineWith(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    char c = 0;
    // Reading one byte at a time stops right at the end of the matching line. Lines without the
    // text are dropped, and on timeout or end-of-file the partial line is returned.
    while (ReadableBefore(output_, deadline) && ::read(output_, &c, 1) == 1) {
        if (c != '\n') {
            line.push_back(c);
        } else if (line.find(text) != std::string::npos) {
            break;
        } else {
            line.clear();
        }
    }
    return line;
}

bool QemuBoard::HoldPty() {
    // O_NONBLOCK keeps the drain thread's read from blocking.
    pty_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    if (pty_ < 0 || ::tcgetattr(pty_, &settings) != 0) {
        error_ = "cannot open " + devicePath_;
        return false;
    }
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, kIdleSpeed);
    if (::tcsetattr(pty_, TCSANOW, &settings) != 0) {
        error_ = "cannot make " + devicePath_ + " raw";
        return false;
    }
    return true;
}

void QemuBoard::DrainUntilTaken(const std::stop_token& stop) {
    termios settings{};
    char buffer[256];
    // The loop ends on a stop request, a failed tcgetattr, or an output speed other than
    // kIdleSpeed. A changed speed means a program has taken the line, and the board's bytes are
    // left to it.
    while (!stop.stop_requested() && ::tcgetattr(pty_, &settings) == 0 &&
           ::cfgetospeed(&settings) == kIdleSpeed) {
        pollfd watch{pty_, POLLIN, 0};
        if (::poll(&watch, 1, 1) > 0) {
            const ssize_t n = ::read(pty_, buffer, sizeof buffer);
            drained_ += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }
}

bool QemuBoard::WaitUntilSettled(std::chrono::milliseconds timeout) const {
    constexpr std::size_t count = 600 * 9;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (drained_ < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return drained_ >= count;
}

}  // namespace tracelet::testing
