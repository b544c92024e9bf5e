#include "common/RecordingDialogs.h"
#include "serial/SerialPort.h"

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

// The checksum address frame for the first four demo addresses.
std::array<std::uint8_t, 17> DemoAddressFrame() {
    std::array<std::uint8_t, 17> frame{};
    for (std::size_t channel = 0; channel < 4; ++channel) {
        const std::uint32_t address = 0x20000000u + 2u * static_cast<std::uint32_t>(channel);
        for (std::size_t b = 0; b < 4; ++b) {
            frame[4 * channel + b] = static_cast<std::uint8_t>(address >> (8 * b));
        }
    }
    frame[16] = Sum8(frame.data(), 16);
    return frame;
}

class DemoPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.DevicePath = "DEMO";
        settings.BaudRate = 115200;
    }

    std::vector<std::uint8_t> ReadAtLeast(std::size_t count) {
        std::vector<std::uint8_t> received;
        std::vector<std::uint8_t> buffer(SerialPort::kReadBound);
        QElapsedTimer clock;
        clock.start();
        while (received.size() < count && clock.elapsed() < 2000) {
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
    const std::vector<std::uint8_t> received = ReadAtLeast(20 * kSampleFrameSize);
    ASSERT_GE(received.size(), 20 * kSampleFrameSize);
    // The purge may have cut into a frame on the line; the rest of it arrives first. A single
    // sum can match by chance at a wrong offset, three frames in a row do not.
    const auto alignedAt = [&](std::size_t offset) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint8_t* candidate = &received[offset + k * kSampleFrameSize];
            if (Sum8(candidate, 8) != candidate[8]) {
                return false;
            }
        }
        return true;
    };
    std::size_t start = 0;
    while (start < kSampleFrameSize && !alignedAt(start)) {
        ++start;
    }
    for (std::size_t at = start; at + kSampleFrameSize <= received.size(); at += kSampleFrameSize) {
        const std::uint8_t* sample = received.data() + at;
        ASSERT_EQ(Sum8(sample, 8), sample[8]) << "frame at " << at;
        const auto value = [&](int channel) {
            return static_cast<std::int16_t>(sample[2 * channel] | sample[2 * channel + 1] << 8);
        };
        EXPECT_LE(std::abs(value(0)), 20000);
        EXPECT_TRUE(value(1) == 10000 || value(1) == -10000) << value(1);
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
