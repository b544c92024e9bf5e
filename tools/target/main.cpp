// tracelet-target: serves the simulated target on a pseudo-terminal until SIGINT or SIGTERM.
// The first line on stdout is the device to open; --link makes a stable name for it.

#include "serial/PortOptions.h"
#include "target/SimulatedTarget.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using tracelet::target::LineSettings;
using tracelet::target::SimulatedTarget;

constexpr const char* kUsage =
    "usage: tracelet-target [--link PATH] [--baud N] [--data-bits 7|8]\n"
    "                       [--parity none|odd|even] [--stop-bits 1|1.5|2] [--period-us N]\n"
    "Serves the simulated target (reference firmware, demo memory map) on a pseudo-terminal.\n"
    "Prints the device path as the first line; --link PATH also makes PATH a symbolic link to it\n"
    "(an existing file that is not a symbolic link is left alone). Stops on SIGINT or SIGTERM.\n"
    "Defaults: --baud 9600 --data-bits 8 --parity none --stop-bits 1 --period-us 1000.\n";

struct Options {
    LineSettings line;
    std::int64_t periodMicros = 1000;
    std::string link;
};

std::optional<std::int64_t> ParsePositive(std::string_view text, std::int64_t max) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > max) {
        return std::nullopt;
    }
    return value;
}

// The settings, or nothing when an argument is unknown, lacks its value or has a bad one.
std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        if (name == "--link" && !value.empty()) {
            options.link = value;
        } else if (const tracelet::PortOption* port = tracelet::FindPortOption(name)) {
            if (const auto error = tracelet::ApplyPortOption(*port, value, options.line)) {
                std::fprintf(stderr, "tracelet-target: %s\n", error->c_str());
                return std::nullopt;
            }
        } else if (name == "--period-us") {
            const auto period = ParsePositive(value, 60'000'000);
            if (!period) {
                return std::nullopt;
            }
            options.periodMicros = *period;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

// A pseudo-terminal in raw mode. The slave stays open here as well, so the master keeps
// working while the program on the other side closes and reopens the device.
struct PseudoTerminal {
    int master = -1;
    int slaveKeepAlive = -1;
    std::string slavePath;

    ~PseudoTerminal() {
        if (slaveKeepAlive >= 0) {
            ::close(slaveKeepAlive);
        }
        if (master >= 0) {
            ::close(master);
        }
    }

    bool Open() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            return false;
        }
        const char* name = ::ptsname(master);
        if (name == nullptr) {
            return false;
        }
        slavePath = name;
        slaveKeepAlive = ::open(name, O_RDWR | O_NOCTTY);
        if (slaveKeepAlive < 0) {
            return false;
        }
        termios settings{};
        if (::tcgetattr(slaveKeepAlive, &settings) != 0) {
            return false;
        }
        ::cfmakeraw(&settings);
        if (::tcsetattr(slaveKeepAlive, TCSANOW, &settings) != 0) {
            return false;
        }
        return ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) == 0;
    }
};

// Makes `link` point at `target`. An existing symbolic link is replaced; anything else there is
// refused, so a mistyped path can never destroy a file.
bool CreateLink(const std::string& link, const std::string& target) {
    struct stat info {};
    if (::lstat(link.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            std::fprintf(stderr, "tracelet-target: %s exists and is not a symbolic link\n",
                         link.c_str());
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "tracelet-target: cannot create %s: %s\n", link.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

// Removes the link only while it still points at our device: another instance may own it now.
void RemoveLink(const std::string& link, const std::string& target) {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (length > 0 && std::string_view(buffer.data(), static_cast<std::size_t>(length)) == target) {
        ::unlink(link.c_str());
    }
}

void Serve(PseudoTerminal& terminal, SimulatedTarget& target) {
    const auto start = std::chrono::steady_clock::now();
    std::array<std::uint8_t, 4096> received{};
    // Bytes taken from the target but not yet accepted by the pseudo-terminal. Kept small and
    // refilled only when empty, so that a stalled reader holds the target's queue back.
    std::array<std::uint8_t, 256> outgoing{};
    std::size_t outgoingStart = 0;
    std::size_t outgoingEnd = 0;

    while (stopRequested == 0) {
        pollfd watch{terminal.master, static_cast<short>(POLLIN), 0};
        if (outgoingStart < outgoingEnd || target.PendingTransmitted() > 0) {
            watch.events |= POLLOUT;
        }
        // A short timeout: the monitor routine must run about once per sample period.
        ::poll(&watch, 1, 1);

        const auto elapsed = std::chrono::steady_clock::now() - start;
        target.AdvanceTo(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());

        for (;;) {
            const ssize_t n = ::read(terminal.master, received.data(), received.size());
            if (n <= 0) {
                break;
            }
            target.Receive({received.data(), static_cast<std::size_t>(n)});
        }

        for (;;) {
            if (outgoingStart == outgoingEnd) {
                outgoingStart = 0;
                outgoingEnd = target.TakeTransmitted(outgoing);
                if (outgoingEnd == 0) {
                    break;
                }
            }
            const ssize_t n = ::write(terminal.master, outgoing.data() + outgoingStart,
                                      outgoingEnd - outgoingStart);
            if (n <= 0) {
                break;  // the pseudo-terminal is full; the rest waits
            }
            outgoingStart += static_cast<std::size_t>(n);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A reader of stdout that left (`tracelet-target | head -c 5`) makes the write below fail
    // instead of killing the program with its link still in place.
    ::signal(SIGPIPE, SIG_IGN);

    PseudoTerminal terminal;
    if (!terminal.Open()) {
        std::fprintf(stderr, "tracelet-target: cannot open a pseudo-terminal: %s\n",
                     std::strerror(errno));
        return 1;
    }
    if (!options->link.empty() && !CreateLink(options->link, terminal.slavePath)) {
        return 1;
    }
    // Nobody could open a device whose name never arrived.
    if (std::printf("%s\n", terminal.slavePath.c_str()) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tracelet-target: cannot write the device path to stdout: %s\n",
                     std::strerror(errno));
        if (!options->link.empty()) {
            RemoveLink(options->link, terminal.slavePath);
        }
        return 1;
    }

    SimulatedTarget target(options->line, options->periodMicros);
    Serve(terminal, target);

    if (!options->link.empty()) {
        RemoveLink(options->link, terminal.slavePath);
    }
    return 0;
}
