#include "ExtensionFrames.h"
#include "target/SimulatedTarget.h"

#include <gtest/gtest.h>

namespace tracelet::target {
namespace {

using namespace extension;

constexpr std::uint32_t kSawtooth = 0x20000004;
constexpr std::uint32_t kSetpoint = 0x20000010;

class PlainTarget : public ::testing::TestWithParam<LinkMode> {};

INSTANTIATE_TEST_SUITE_P(Modes, PlainTarget, ::testing::Values(LinkMode::Checksum, LinkMode::Crc16),
                         [](const auto& info) {
                             return info.param == LinkMode::Crc16 ? "Crc16" : "Checksum";
                         });

// A target built without the extension takes every command for a damaged address frame: no
// reply, no write, its addresses and mode stay, its frames go on.
TEST_P(PlainTarget, IgnoresEveryExtensionFrameAndKeepsStreaming) {
    const LinkMode mode = GetParam();
    SimulatedTarget target({115200, 8, 0, 0});
    target.SendFromHost(Addresses(mode, {kSawtooth, kSetpoint, 0, 0}));
    // Frames take less than the 1 ms period: at 950 us past one the line is idle.
    target.AdvanceTo(20'950);
    Bytes before(target.PendingTransmitted());
    target.TakeTransmitted(before);
    std::int64_t now = 0;
    RecordArguments record;
    record.Samples = 10;
    for (const Bytes& command :
         {Hello(mode), Write(mode, kSetpoint, 2, 1000), Record(mode, record), Abort(mode)}) {
        now = target.SendFromHost(command);
    }
    target.AdvanceTo((now / 1000 + 200) * 1000 + 950);
    Bytes bytes(target.PendingTransmitted());
    bytes.resize(target.TakeTransmitted(bytes));

    std::vector<Frame> frames;
    ASSERT_TRUE(SplitFrames(bytes, mode, frames));
    ASSERT_GT(frames.size(), 150u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_FALSE(frames[i].Reply) << "frame " << i;
        EXPECT_EQ(frames[i].Value(1), 0) << "the setpoint was written, frame " << i;
    }
    for (std::size_t i = frames.size() - 100; i < frames.size(); ++i) {
        EXPECT_EQ(static_cast<std::uint16_t>(frames[i].Value(0) - frames[i - 1].Value(0)), 257)
            << "the sawtooth goes on, frame " << i;
    }
}

}  // namespace
}  // namespace tracelet::target
