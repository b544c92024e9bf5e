#include "CliProcess.h"
#include "QemuBoard.h"

#include "files/CaptureFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The firmware's demo variables, as the firmware declares them.
#include "demo.h"

namespace tracelet::cli {
namespace {

using namespace std::chrono_literals;
using testing::QemuBoard;

constexpr std::size_t kUnjudgedRows = 3;  // joining mid-frame may misalign the first ones
constexpr int kFrames = 2000;

// The triangle steps by exactly DEMO_TRIANGLE_STEP each frame and turns only at its peaks.
void ExpectTriangle(const std::vector<std::int16_t>& values) {
    int turns = 0;
    for (std::size_t i = kUnjudgedRows + 1; i < values.size(); ++i) {
        const int step = values[i] - values[i - 1];
        ASSERT_EQ(std::abs(step), DEMO_TRIANGLE_STEP) << "row " << i;
        ASSERT_LE(std::abs(values[i]), DEMO_TRIANGLE_PEAK) << "row " << i;
        const int before = values[i - 1] - values[i - 2];
        if ((step > 0) != (before > 0)) {
            ASSERT_EQ(std::abs(values[i - 1]), DEMO_TRIANGLE_PEAK) << "turn at row " << i;
            ++turns;
        }
    }
    EXPECT_GT(turns, 0) << "a capture longer than half a period shows a peak";
}

// Each channel's values from the first frame that reads the addresses the tool sent. Until the
// board has taken them it reads address 0 on every channel, the low half of its initial stack
// pointer: 0. On a loaded machine such frames can still come after the tool purged its input.
std::array<std::vector<std::int16_t>, kChannelCount> FramesWithTheAddresses(
    const CaptureContents& capture) {
    std::size_t first = 0;
    while (first < capture.PointCount() &&
           std::all_of(capture.Channels.begin(), capture.Channels.end(),
                       [first](const CaptureChannel& c) { return c.Samples[first] == 0; })) {
        ++first;
    }
    std::array<std::vector<std::int16_t>, kChannelCount> channels;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const auto& samples = capture.Channels[c].Samples;
        channels[c].assign(samples.begin() + static_cast<std::ptrdiff_t>(first), samples.end());
    }
    return channels;
}

class CortexM3Capture : public ::testing::TestWithParam<const char*> {};

// The reference firmware on the emulated board, its variables picked by name from its ELF file
// and captured by the real tool: the frame counter
// has no gap, and the triangle, the low half of the 32-bit position and a struct member read
// as the firmware computes them.
TEST_P(CortexM3Capture, ReadsTheFirmwaresVariablesWithoutLoss) {
    const QString elf = QStringLiteral(TRACELET_FIRMWARE_M3_ELF);
    if (elf.isEmpty()) {
        GTEST_SKIP() << "needs arm-none-eabi-gcc and qemu-system-arm (scripts/setup installs them)";
    }

    QemuBoard board(TRACELET_QEMU, elf.toStdString());
    ASSERT_EQ(board.Error(), "");
    ASSERT_TRUE(board.WaitUntilSettled(10s)) << "the board sends too little";

    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("m3.dat"));
    const Outcome outcome =
        RunCli({"capture", "--port", QString::fromStdString(board.DevicePath()), "--baud", "115200",
                "--mode", GetParam(), "--elf", elf, "--addr",
                "demo_frame_counter,demo_triangle,demo_position,demo_motor.current", "--frames",
                QString::number(kFrames), "--out", out},
               30000);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the tool did not finish the capture";
    const auto capture = ParseCaptureFile(file.readAll());
    ASSERT_TRUE(capture.has_value());
    ASSERT_EQ(capture->PointCount(), static_cast<std::size_t>(kFrames));
    const auto channels = FramesWithTheAddresses(*capture);
    ASSERT_GT(channels[0].size(), kFrames / 2) << "the board did not take the address frame";

    ExpectContinuousCounter(channels[0]);
    ExpectTriangle(channels[1]);
    for (std::size_t i = kUnjudgedRows + 1; i < channels[0].size(); ++i) {
        const auto position = static_cast<std::uint16_t>(channels[2][i]);
        const auto previous = static_cast<std::uint16_t>(channels[2][i - 1]);
        ASSERT_EQ(static_cast<std::uint16_t>(position - previous), DEMO_POSITION_STEP)
            << "position, row " << i;
        ASSERT_EQ(channels[3][i], -channels[1][i]) << "current, row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLinkModes, CortexM3Capture, ::testing::Values("sum", "crc16"));

}  // namespace
}  // namespace tracelet::cli
