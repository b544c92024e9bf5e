/*
 * Drives a real serial device through the step-response scenario and checks each reply as it
 * arrives. RawLine owns one descriptor: it opens the device raw, writes whole command frames, and
 * polls in 50 ms slices. After each read it rescans every byte received since the call began,
 * until a predicate on the frames holds or a deadline passes. HasReply builds such predicates for
 * one reply code. The scenario sends its commands strictly in order and waits after each for the
 * reply that must come before the next step.
 */
#include "StepResponseOverLine.h"

#include "ExtensionFrames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace tracelet::target::extension {

namespace {

using namespace std::chrono_literals;

class RawLine {
  public:
    // O_NOCTTY keeps the device from becoming the process's controlling terminal. Settings are
    // applied only when both the open and the read of the current attributes succeed; a failed
    // open leaves fd_ negative for IsOpen to report.
    explicit RawLine(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios settings{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::cfsetspeed(&settings, B115200);
            ::tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~RawLine() { ::close(fd_); }
    bool IsOpen() const { return fd_ >= 0; }

    bool Send(const Bytes& bytes) {
        // A short write counts as failure; callers wrap this in ASSERT_TRUE, so the scenario stops
        // rather than resending the rest.
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until `done` holds for what arrived since the last call, or the timeout passes.
    std::vector<Frame> ReadUntil(LinkMode mode, std::chrono::milliseconds timeout,
                                 const std::function<bool(const std::vector<Frame>&)>& done) {
        // bytes keeps everything read during this call, so a frame split across two reads is found
        // once its tail arrives; nothing read by an earlier call is carried over.
        Bytes bytes;
        std::vector<Frame> frames;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::uint8_t buffer[4096];
        // done is checked before each poll, starting with an empty frame list, so a condition
        // already met ends the loop without waiting.
        while (std::chrono::steady_clock::now() < deadline && !done(frames)) {
            pollfd watch{fd_, POLLIN, 0};
            // The 50 ms poll bounds the overshoot: a call with a 10 s timeout returns at most
            // about 50 ms after its deadline.
            if (::poll(&watch, 1, 50) > 0) {
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n > 0) {
                    bytes.insert(bytes.end(), buffer, buffer + n);
                    // frames is rebuilt from the whole buffer, not appended to, so frame
                    // boundaries stay right across reads.
                    frames = ScanFrames(bytes, mode);
                }
            }
        }
        return frames;
    }

  private:
    int fd_;
};

// Returns a predicate rather than a result, so it can both stop ReadUntil and, applied again,
// check what ReadUntil returned.
std::function<bool(const std::vector<Frame>&)> HasReply(std::uint8_t code) {
    return [code](const std::vector<Frame>& frames) {
        return std::any_of(frames.begin(), frames.end(),
                           [code](const Frame& f) { return f.Reply && f.Code() == code; });
    };
}

}  // namespace

void ExpectStepResponseOverLine(const std::string& device, LinkMode mode, std::uint32_t setpoint,
                                std::uint32_t response, std::uint32_t periodNanos,
                                std::uint16_t samples, std::uint16_t pre) {
    RawLine line(device);
    ASSERT_TRUE(line.IsOpen()) << device;
    // Channel 0 watches the setpoint and channel 1 the response; writing 0 gives the step a known
    // start. WRITTEN is awaited but not checked, so it cannot mix into the HELLO replies.
    ASSERT_TRUE(line.Send(Addresses(mode, {setpoint, response, 0, 0})));
    ASSERT_TRUE(line.Send(Write(mode, setpoint, 2, 0)));
    line.ReadUntil(mode, 10s, HasReply(kWritten));

    ASSERT_TRUE(line.Send(Hello(mode)));
    const auto hello = line.ReadUntil(mode, 10s, HasReply(kPeriod));
    const auto period = std::find_if(hello.begin(), hello.end(),
                                     [](const Frame& f) { return f.Reply && f.Code() == kPeriod; });
    ASSERT_NE(period, hello.end()) << "no PERIOD";
    // Keeps period - 1 valid: PERIOD must be directly preceded by INFO.
    ASSERT_NE(period, hello.begin());
    EXPECT_EQ((period - 1)->Code(), kInfo);
    EXPECT_EQ(period->Field32(2), periodNanos);

    RecordArguments arguments;
    arguments.Samples = samples;
    arguments.Pre = pre;
    arguments.Channel = 0;
    arguments.EdgeCode = kRising;
    arguments.Level = 500;
    // Rising edge through 500 on channel 0, which the later write from 0 to 1000 crosses once.
    ASSERT_TRUE(line.Send(Record(mode, arguments)));
    ASSERT_TRUE(HasReply(kArmed)(line.ReadUntil(mode, 10s, HasReply(kArmed))));
    // An edge counts once the pre-trigger samples are held: the target's clock is the host's
    // (tracelet-target, QEMU), so this wait is longer than theirs on any machine.
    line.ReadUntil(mode, std::chrono::milliseconds(pre * periodNanos / 1'000'000 + 300),
                   [](const auto&) { return false; });
    // Sent only after the wait, so the pre-trigger window is full. For example, pre = 100 at a 1
    // ms period gives 100 * 1'000'000 / 1'000'000 + 300 = 400 ms of waiting.
    ASSERT_TRUE(line.Send(Write(mode, setpoint, 2, 1000)));
    const auto frames = line.ReadUntil(mode, 60s, HasReply(kEnd));

    // END is searched from DATA on, so only the frames between this DATA and the next END form the
    // burst.
    const auto data = std::find_if(frames.begin(), frames.end(),
                                   [](const Frame& f) { return f.Reply && f.Code() == kData; });
    ASSERT_NE(data, frames.end()) << "no DATA";
    const auto end = std::find_if(data, frames.end(),
                                  [](const Frame& f) { return f.Reply && f.Code() == kEnd; });
    ASSERT_NE(end, frames.end()) << "no END";
    EXPECT_EQ(data->Field16(2), samples);
    EXPECT_EQ(data->Field16(4), pre);
    const std::vector<Frame> burst(data + 1, end);
    ASSERT_EQ(burst.size(), samples);
    // Every frame in the burst must be a sample frame; a reply inside it fails here.
    ASSERT_TRUE(std::none_of(burst.begin(), burst.end(), [](const Frame& f) { return f.Reply; }));
    // burst[pre - 1] is the last sample before the step and burst[pre] the first after it.
    EXPECT_EQ(burst[pre - 1].Value(0), 0);
    EXPECT_EQ(burst[pre].Value(0), 1000);
    for (std::size_t i = 1; i < burst.size(); ++i) {
        const int s = burst[i - 1].Value(0);
        const int r = burst[i - 1].Value(1);
        // Integer division truncates toward zero: from response 0 and setpoint 1000 the next value
        // is 0 + 1000 / 16 = 62. Once the gap is below 16, the response stops moving.
        ASSERT_EQ(burst[i].Value(1), r + (s - r) / 16) << "sample " << i;
    }
}

}  // namespace tracelet::target::extension
