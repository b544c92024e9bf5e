#include "common/RecordingDialogs.h"
#include "serial/SerialPort.h"
#include "serial/SerialPortBackend.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace tracelet {
namespace {

constexpr std::size_t kSampleFrameSize = 9;  // checksum link mode

std::uint8_t Sum8(const std::uint8_t* bytes, std::size_t count) {
    return static_cast<std::uint8_t>(std::accumulate(bytes, bytes + count, 0u));
}

using Addresses = std::array<std::uint32_t, 4>;
// Sine, square, sawtooth, noise.
constexpr Addresses kFirstFour{0x20000000, 0x20000002, 0x20000004, 0x20000006};
// Counter, sine.
constexpr Addresses kCounterAndSine{0x20000008, 0x20000000, 0, 0};

// The checksum address frame for these demo addresses.
std::array<std::uint8_t, 17> DemoAddressFrame(const Addresses& addresses = kFirstFour) {
    std::array<std::uint8_t, 17> frame{};
    for (std::size_t channel = 0; channel < 4; ++channel) {
        for (std::size_t b = 0; b < 4; ++b) {
            frame[4 * channel + b] = static_cast<std::uint8_t>(addresses[channel] >> (8 * b));
        }
    }
    frame[16] = Sum8(frame.data(), 16);
    return frame;
}

using Samples = std::array<std::int16_t, 4>;

// The sample frames in a stream that may begin part-way into a frame (after a purge or a
// reopen, the rest of a frame arrives first). A single sum can match by chance at a wrong offset,
// three frames in a row do not.
std::vector<Samples> SampleFrames(const std::vector<std::uint8_t>& received) {
    const auto passes = [&](std::size_t at) { return Sum8(&received[at], 8) == received[at + 8]; };
    std::size_t start = 0;
    while (start < kSampleFrameSize && start + 3 * kSampleFrameSize <= received.size() &&
           !(passes(start) && passes(start + kSampleFrameSize) &&
             passes(start + 2 * kSampleFrameSize))) {
        ++start;
    }
    std::vector<Samples> frames;
    for (std::size_t at = start; at + kSampleFrameSize <= received.size(); at += kSampleFrameSize) {
        EXPECT_TRUE(passes(at)) << "frame at " << at;
        Samples& samples = frames.emplace_back();
        for (std::size_t c = 0; c < 4; ++c) {
            samples[c] =
                static_cast<std::int16_t>(received[at + 2 * c] | received[at + 2 * c + 1] << 8);
        }
    }
    return frames;
}

class DemoPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.DevicePath = "DEMO";
        settings.BaudRate = 115200;
    }

    // As a run does: one byte at a time with a 2 ms pause after each.
    void SendAsRunDoes(const std::array<std::uint8_t, 17>& frame) {
        for (const std::uint8_t byte : frame) {
            ASSERT_TRUE(port.WritePort(&byte, 1));
            QThread::msleep(2);
        }
    }

    std::vector<std::uint8_t> ReadAtLeast(std::size_t count) {
        std::vector<std::uint8_t> received;
        std::vector<std::uint8_t> buffer(SerialPort::kReadBound);
        QElapsedTimer clock;
        clock.start();
        while (received.size() < count && clock.elapsed() < 5000) {
            const std::size_t n = port.ReadPort(buffer.data());
            EXPECT_LE(n, SerialPort::kReadBound);
            received.insert(received.end(), buffer.begin(), buffer.begin() + n);
            QThread::msleep(10);
        }
        return received;
    }

    PortSettings settings;
    RecordingDialogs dialogs;
    SerialPort port{settings, dialogs};
};

TEST_F(DemoPortTest, AnswersAnAddressFrameWithSampleFrames) {
    ASSERT_TRUE(port.OpenPort());
    EXPECT_EQ(port.DisplayName(), "DEMO");

    const auto frame = DemoAddressFrame();
    ASSERT_TRUE(port.WritePort(frame.data(), frame.size()));
    // As a run does: drop whatever the target sent before it took the addresses.
    QThread::msleep(50);
    port.PurgePort();
    const std::vector<Samples> frames = SampleFrames(ReadAtLeast(20 * kSampleFrameSize));
    ASSERT_GE(frames.size(), 19u);
    for (const Samples& samples : frames) {
        EXPECT_LE(std::abs(samples[0]), 20000);
        EXPECT_TRUE(samples[1] == 10000 || samples[1] == -10000) << samples[1];
    }

    // Purge drops what the target has sent and nobody took yet.
    QThread::msleep(50);
    port.PurgePort();
    std::array<std::uint8_t, SerialPort::kReadBound> buffer{};
    EXPECT_LT(port.ReadPort(buffer.data()), kSampleFrameSize);
    port.ClosePort();
    EXPECT_EQ(port.ReadPort(buffer.data()), 0u);
    EXPECT_FALSE(port.WritePort(frame.data(), frame.size()));
}

TEST_F(DemoPortTest, BackgroundWriteSucceedsFromTheEventLoop) {
    ASSERT_TRUE(port.OpenPort());
    QSignalSpy finished(&port, &SerialPort::WriteFinished);
    const auto frame = DemoAddressFrame();
    ASSERT_TRUE(port.StartWrite(QByteArray(reinterpret_cast<const char*>(frame.data()),
                                           static_cast<qsizetype>(frame.size()))));
    EXPECT_TRUE(port.WritePending());
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(ReadAtLeast(kSampleFrameSize).empty());
}

// OK in the port dialog during a run reopens the port with the new settings; the board behind
// it stays powered, so the run goes on with its addresses and its counter.
TEST_F(DemoPortTest, ReopenWithAnotherBaudRateKeepsTheTargetAsItWas) {
    ASSERT_TRUE(port.OpenPort());
    SendAsRunDoes(DemoAddressFrame(kCounterAndSine));
    port.PurgePort();
    const std::vector<Samples> before = SampleFrames(ReadAtLeast(30 * kSampleFrameSize));
    ASSERT_GE(before.size(), 20u);

    settings.BaudRate = 57600;
    ASSERT_TRUE(port.OpenPort());
    const std::vector<Samples> after = SampleFrames(ReadAtLeast(30 * kSampleFrameSize));
    ASSERT_GE(after.size(), 20u);
    // Frames sent while the port was closed are lost, so the counter jumps once, then counts on.
    const auto counter = [](const Samples& samples) {
        return static_cast<std::uint16_t>(samples[0]);
    };
    const auto jump = static_cast<std::uint16_t>(counter(after[0]) - counter(before.back()));
    EXPECT_GE(jump, 1);
    EXPECT_LE(jump, 5000);
    int nonZeroSines = 0;
    for (std::size_t k = 0; k < after.size(); ++k) {
        EXPECT_EQ(counter(after[k]), static_cast<std::uint16_t>(counter(after[0]) + k));
        EXPECT_LE(std::abs(after[k][1]), 20000);
        nonZeroSines += after[k][1] != 0 ? 1 : 0;
    }
    EXPECT_GE(nonZeroSines, static_cast<int>(after.size()) - 1);
}

// The line paces what the PC sends as it paces what the target sends: 54 bytes of 10 bits at
// 300 baud take 1.8 s before the write is done.
TEST_F(DemoPortTest, BackgroundWriteTakesTheLineTime) {
    settings.BaudRate = 300;
    ASSERT_TRUE(port.OpenPort());
    QSignalSpy finished(&port, &SerialPort::WriteFinished);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(port.StartWrite(QByteArray(54, 'x')));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_GE(clock.elapsed(), 1700);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
}

// A run's address frame at 1200 baud: each byte takes 8.3 ms to cross, within the write's bound,
// and the target answers with the addresses it received.
TEST_F(DemoPortTest, AddressFrameOfARunCrossesASlowLine) {
    settings.BaudRate = 1200;
    ASSERT_TRUE(port.OpenPort());
    QElapsedTimer clock;
    for (const std::uint8_t byte : DemoAddressFrame(kCounterAndSine)) {
        clock.restart();
        ASSERT_TRUE(port.WritePort(&byte, 1));
        EXPECT_GE(clock.nsecsElapsed(), 8'300'000);
        EXPECT_LE(clock.elapsed(), WriteTimeLimit(settings, 1).count());
        QThread::msleep(2);
    }
    port.PurgePort();
    const std::vector<Samples> frames = SampleFrames(ReadAtLeast(4 * kSampleFrameSize));
    ASSERT_GE(frames.size(), 3u);
    for (std::size_t k = 1; k < frames.size(); ++k) {
        EXPECT_EQ(static_cast<std::uint16_t>(frames[k][0]),
                  static_cast<std::uint16_t>(frames[0][0] + k));
    }
}

TEST_F(DemoPortTest, RefusesTheSameLineSettingsAsADevice) {
    struct Case {
        std::int32_t baud, dataBits, parity, stopBits;
    };
    const Case cases[] = {{0, 8, 0, 0},    {9600, 4, 0, 0}, {9600, 9, 0, 0},
                          {9600, 8, 5, 0}, {9600, 8, 0, 3}, {9600, 8, -1, 0}};
    for (const Case& c : cases) {
        settings.BaudRate = c.baud;
        settings.DataBits = c.dataBits;
        settings.Parity = c.parity;
        settings.StopBits = c.stopBits;
        dialogs.Clear();
        EXPECT_FALSE(port.OpenPort());
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Reset DEMO State Err!"});
    }
    // Every framing the code allows paces the virtual line, 7 data bits and even parity too.
    settings.BaudRate = 9600;
    settings.DataBits = 7;
    settings.Parity = 2;
    settings.StopBits = 1;
    EXPECT_TRUE(port.OpenPort());
}

}  // namespace
}  // namespace tracelet
