#include "plot/TickMarks.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

std::vector<std::string> Labels(const TickMarks& marks) {
    std::vector<std::string> labels;
    for (const QString& label : marks.labels) {
        labels.push_back(label.toStdString());
    }
    return labels;
}

// A time axis: round steps of seconds, placed back on sample numbers.
TEST(TickMarksTest, TimeTicksAreRoundSecondsAtSamplePositions) {
    const TickMarks marks = TickMarks::Time(0.0, 5000.0, 1e-3, 500, 100);
    EXPECT_EQ(Labels(marks), (std::vector<std::string>{"0 s", "1 s", "2 s", "3 s", "4 s", "5 s"}));
    ASSERT_EQ(marks.positions.size(), 6u);
    EXPECT_DOUBLE_EQ(marks.positions[3], 3000.0);

    const TickMarks fine = TickMarks::Time(1000.0, 40.0, 250e-6, 400, 100);
    EXPECT_EQ(Labels(fine), (std::vector<std::string>{"250 ms", "255 ms", "260 ms"}));
    EXPECT_DOUBLE_EQ(fine.positions[1], 1020.0);
}

// A scaled Y axis: the value is linear in the word as read, so the ticks fall on round
// engineering values, rising along the axis for signed and unsigned words alike; no scaling, the
// plain numbers.
TEST(TickMarksTest, EngineeringTicksFollowTheScaling) {
    ChannelScaling q15;
    q15.FractionBits = 15;
    q15.Offset = 1.0;
    const TickMarks marks = TickMarks::Engineering(-32768.0, 65536.0, q15, 400, 100);
    EXPECT_EQ(Labels(marks), (std::vector<std::string>{"0", "0.5", "1.0", "1.5", "2.0"}));
    EXPECT_DOUBLE_EQ(marks.positions[0], -32768.0);
    EXPECT_DOUBLE_EQ(marks.positions[3], 16384.0);

    ChannelScaling inverted;
    inverted.Gain = -2.0;
    const TickMarks down = TickMarks::Engineering(0.0, 100.0, inverted, 200, 100);
    EXPECT_EQ(Labels(down), (std::vector<std::string>{"-200", "-100", "0"}));
    EXPECT_DOUBLE_EQ(down.positions[0], 100.0);

    ChannelScaling counts;
    counts.Signed = false;
    counts.Gain = 0.5;
    const TickMarks unsignedWords = TickMarks::Engineering(-7232.0, 80000.0, counts, 400, 100);
    EXPECT_EQ(Labels(unsignedWords), (std::vector<std::string>{"0", "10000", "20000", "30000"}))
        << "no jump where the signed words would wrap";
    EXPECT_DOUBLE_EQ(unsignedWords.positions[3], 60000.0) << "the word 60000, above 32767";
    EXPECT_EQ(Labels(TickMarks::Plain(0.0, 300.0, 300, 100)),
              (std::vector<std::string>{"0", "100", "200", "300"}));
}

}  // namespace
}  // namespace tracelet
