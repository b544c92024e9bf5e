/*
 * Opens a pseudo-terminal pair in raw mode and lets a test write to and read from its master side
 * without blocking, using poll to bound every wait. If openpty fails, the constructor leaves
 * master_ at -1. Every method checks master_ first, so on a failed or closed terminal Send does
 * nothing and both receives return an empty array. CloseMaster may run before the destructor,
 * which calls it again without effect because it resets master_ to -1.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace tracelet::testing {

PseudoTerminal::PseudoTerminal() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // On failure nothing has been opened, so returning leaves both descriptors at -1 and IsValid()
    // false.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        return;
    }
    // Raw mode on the line so bytes pass unchanged in both directions.
    termios settings{};
    if (tcgetattr(slave, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
    }
    // Non-blocking, so read and write return EAGAIN instead of hanging; all waiting goes through
    // poll with a timeout.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    // Keeping one slave descriptor open keeps the master readable while the program under test
    // closes and reopens the device.
    slaveKeepAlive_ = slave;
    slavePath_ = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal() {
    CloseMaster();
    if (slaveKeepAlive_ >= 0) {
        ::close(slaveKeepAlive_);
    }
}

void PseudoTerminal::Send(const QByteArray& bytes) {
    qsizetype done = 0;
    // Loops until every byte is written, advancing past partial writes; any error other than
    // EAGAIN or EINTR drops the rest silently.
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done,
                                  static_cast<std::size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            // Reached on EAGAIN, EINTR or a zero-byte write: wait up to 100 ms for room, then try
            // the write again.
            pollfd pfd{master_, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        }
    }
}

// May return more than count, since one read takes up to 4096 bytes, and fewer when the deadline
// passes first.
QByteArray PseudoTerminal::ReceiveAtLeast(std::size_t count, std::chrono::milliseconds timeout) {
    QByteArray received;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    while (master_ >= 0 && static_cast<std::size_t>(received.size()) < count) {
        // Recomputed on each pass so the total wait stays within timeout: with a 2000 ms timeout
        // and a first read at 300 ms, the next poll waits at most about 1700 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd pfd{master_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the deadline check decides
        // whether to stop.
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    return received;
}

QByteArray PseudoTerminal::ReceiveAvailable(std::chrono::milliseconds quiet) {
    QByteArray received;
    char buffer[4096];
    // Keeps reading while more data arrives within each quiet interval, so a steady stream keeps
    // it going; the first silent gap, a read error or end of file ends it.
    while (master_ >= 0) {
        pollfd pfd{master_, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(quiet.count())) <= 0) {
            break;
        }
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        received.append(buffer, n);
    }
    return received;
}

void PseudoTerminal::CloseMaster() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

}  // namespace tracelet::testing
