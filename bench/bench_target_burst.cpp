// A burst of the target's recorder, from its DATA reply to its END reply, against its line time.
// A pseudo-terminal has no baud rate, so tracelet-target paces its own output: its simulated
// UART lets each byte out when the byte's bits would have left at the chosen rate. The time the
// PC needs on top (reading the pty, testing every candidate with the extension in use, taking
// the replies) is the overhead that the figure shows; the floor is 1.0, the frame bytes over the
// line rate.

#include "acquisition/FrameDecoder.h"
#include "acquisition/LinkProtocol.h"
#include "acquisition/TargetFrames.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace tracelet {
namespace {

constexpr std::uint16_t kBurstSamples = 4096;

// tracelet-target on its own pty, killed when the object goes away.
class PacedTarget {
  public:
    explicit PacedTarget(int baud) {
        std::array<int, 2> pipeEnds{};
        if (::pipe(pipeEnds.data()) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::string rate = std::to_string(baud);
        std::string tool = TRACELET_TARGET_TOOL;
        std::string baudOption = "--baud";
        std::string periodOption = "--period-us";
        std::string period = "50";
        std::array<char*, 6> arguments{tool.data(),         baudOption.data(), rate.data(),
                                       periodOption.data(), period.data(),     nullptr};
        const int spawned =
            posix_spawn(&pid_, tool.c_str(), &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (spawned != 0) {
            pid_ = -1;
            ::close(pipeEnds[0]);
            return;
        }
        // The first line of its output is the device path.
        char c = 0;
        while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
            device_ += c;
        }
        ::close(pipeEnds[0]);
    }
    ~PacedTarget() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    PacedTarget(const PacedTarget&) = delete;
    PacedTarget& operator=(const PacedTarget&) = delete;

    const std::string& Device() const { return device_; }

  private:
    pid_t pid_ = -1;
    std::string device_;
};

class Line {
  public:
    explicit Line(const std::string& device)
        : fd_(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        decoder_.SetExtensionInUse(true);
        termios settings{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~Line() { ::close(fd_); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool Send(const CommandFrame& frame) {
        return fd_ >= 0 &&
               ::write(fd_, frame.bytes.data(), frame.size) == static_cast<ssize_t>(frame.size);
    }

    // Decodes what arrives until a reply with `code` came, at most 20 s. Returns the seconds
    // from `clock`'s start at which the reply was decoded; `samples` counts the sample frames
    // decoded before it.
    std::optional<double> DecodeUntil(ReplyCode code, const QElapsedTimer& clock,
                                      std::size_t& samples) {
        samples = 0;
        QElapsedTimer waited;
        waited.start();
        std::vector<std::uint8_t> bytes = std::exchange(carried_, {});
        std::array<std::uint8_t, 4096> buffer{};
        while (waited.elapsed() < 20000) {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (decoder_.DecodeByte(bytes[i], mode_)) {
                    ++samples;
                }
                if (const auto reply = decoder_.TakeReply(); reply && reply->Code() == code) {
                    // The rest is the next wait's.
                    carried_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    bytes.end());
                    return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
                }
            }
            bytes.clear();
            pollfd watch{fd_, POLLIN, 0};
            if (::poll(&watch, 1, 100) > 0) {
                const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
                bytes.assign(buffer.begin(), buffer.begin() + std::max<ssize_t>(n, 0));
            }
        }
        return std::nullopt;
    }

    LinkMode Mode() const { return mode_; }

  private:
    int fd_;
    LinkMode mode_ = LinkMode::Crc16;
    FrameDecoder decoder_;
    std::vector<std::uint8_t> carried_;
};

// The seconds from DATA to END of one burst of kBurstSamples, and the line time of the frames
// between them (the burst's sample frames and END); nothing when the target failed. A reply is
// decoded when the byte after it arrives, so both ends of the span fall alike.
struct BurstTiming {
    double Seconds = 0;
    double LineSeconds = 0;
};

std::optional<BurstTiming> RecordOneBurst(Line& line, int baud) {
    const LinkMode mode = line.Mode();
    RecordRequest request;
    request.Samples = kBurstSamples;
    if (!line.Send(RecordCommand(request, mode))) {
        return std::nullopt;
    }
    QElapsedTimer clock;
    clock.start();
    std::size_t samples = 0;
    const auto data = line.DecodeUntil(ReplyCode::Data, clock, samples);
    if (!data) {
        return std::nullopt;
    }
    std::size_t burst = 0;
    const auto end = line.DecodeUntil(ReplyCode::End, clock, burst);
    if (!end || burst != kBurstSamples) {
        return std::nullopt;
    }
    // 8 data bits, a start and a stop bit per byte.
    const double frameSeconds = SampleFrameLength(mode) * 10.0 / baud;
    return BurstTiming{*end - *data, (kBurstSamples + 1) * frameSeconds};
}

void BM_TargetBurstAgainstLineTime(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    PacedTarget target(baud);
    Line line(target.Device());
    const LinkMode mode = line.Mode();
    std::size_t ignored = 0;
    QElapsedTimer clock;
    clock.start();
    if (target.Device().empty() ||
        !line.Send(BuildAddressFrame({0x20000000, 0x20000002, 0x20000004, 0x20000006},
                                     {true, true, true, true}, mode)) ||
        !line.Send(HelloCommand(mode)) || !line.DecodeUntil(ReplyCode::Period, clock, ignored)) {
        state.SkipWithError("tracelet-target did not answer HELLO");
        return;
    }
    double seconds = 0;
    double lineSeconds = 0;
    for (auto _ : state) {
        const auto timing = RecordOneBurst(line, baud);
        if (!timing) {
            state.SkipWithError("the burst did not arrive whole");
            return;
        }
        seconds += timing->Seconds;
        lineSeconds += timing->LineSeconds;
        state.SetIterationTime(timing->Seconds);
    }
    state.counters["line_ms"] = 1000 * lineSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = seconds / lineSeconds;  // at most 1.1
}
BENCHMARK(BM_TargetBurstAgainstLineTime)
    ->Arg(115200)
    ->Arg(625000)
    ->ArgName("baud")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracelet
