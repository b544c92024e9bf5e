#include "measure/DerivedChannel.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

std::int16_t Word(std::uint16_t bits) {
    return static_cast<std::int16_t>(bits);
}

// Each type in both word orders: the same 32 bits, the words swapped between the channels.
TEST(DerivedChannelTest, WordPairsReadBothOrders) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        PairType type;
        std::uint32_t bits;
        double value;
    } cases[] = {
        {PairType::Int32, 0x00000000, 0.0},
        {PairType::Int32, 0x00007FFF, 32767.0},
        // A position passing 32767: the low word wraps, the high word carries.
        {PairType::Int32, 0x00008000, 32768.0},
        {PairType::Int32, 0x00010000, 65536.0},
        {PairType::Int32, 0x7FFFFFFF, 2147483647.0},
        {PairType::Int32, 0x80000000, -2147483648.0},
        {PairType::Int32, 0xFFFFFFFF, -1.0},
        {PairType::Uint32, 0xFFFFFFFF, 4294967295.0},
        {PairType::Uint32, 0x80000000, 2147483648.0},
        {PairType::Float32, 0x3FC00000, 1.5},
        {PairType::Float32, 0xC2F70000, -123.5},
        {PairType::Float32, 0x7F800000, inf},
        {PairType::Float32, 0xFF800000, -inf},
        {PairType::Float32, 0x00000001, 1.401298464324817e-45},
    };
    for (const auto& c : cases) {
        const std::int16_t low = Word(c.bits & 0xFFFF);
        const std::int16_t high = Word(c.bits >> 16);
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.bits << " type " << static_cast<int>(c.type));
        EXPECT_EQ(WordPairValue(c.type, false, low, high), c.value) << "low word first";
        EXPECT_EQ(WordPairValue(c.type, true, high, low), c.value) << "high word first";
    }
    // A float half-written (a NaN pattern) stays a NaN.
    EXPECT_TRUE(std::isnan(WordPairValue(PairType::Float32, false, Word(0x0001), Word(0x7FC0))));
    EXPECT_TRUE(std::isnan(WordPairValue(PairType::Float32, true, Word(0xFFFF), Word(0xFFFF))));
}

// A 4-byte variable on a channel pair replaces the pair's own word pair, else takes the first
// free slot, in the target's byte order; with all four in use nothing changes.
TEST(DerivedChannelTest, WordPairForAVariable) {
    DerivedChannels channels = DefaultDerivedChannels();
    channels[0].Kind = DerivedKind::Expression;
    channels[0].Expression = QStringLiteral("CH1");
    channels[2].Kind = DerivedKind::WordPair;
    channels[2].FirstChannel = 1;
    channels[2].Unit = QStringLiteral("mm");

    const std::optional<DerivedChannels> free =
        WithWordPair(channels, 2, PairType::Float32, false, QStringLiteral("demo_sweep"));
    ASSERT_TRUE(free);
    DerivedChannel want = DefaultDerivedChannels()[1];
    want.Kind = DerivedKind::WordPair;
    want.FirstChannel = 2;
    want.Type = PairType::Float32;
    want.Title = QStringLiteral("demo_sweep");
    EXPECT_EQ((*free)[1], want) << "the first slot that is off";
    EXPECT_EQ((*free)[0], channels[0]);

    const std::optional<DerivedChannels> same =
        WithWordPair(channels, 1, PairType::Int32, true, QStringLiteral("position"));
    ASSERT_TRUE(same);
    EXPECT_EQ((*same)[1], channels[1]) << "untouched";
    EXPECT_EQ((*same)[2].Type, PairType::Int32);
    EXPECT_TRUE((*same)[2].HighWordFirst) << "big-endian: the lower address holds the high word";
    EXPECT_EQ((*same)[2].Unit, "mm") << "the slot's unit stays";

    for (DerivedChannel& channel : channels) {
        channel.Kind = DerivedKind::Expression;
    }
    EXPECT_FALSE(WithWordPair(channels, 0, PairType::Uint32, false, QStringLiteral("full")));
}

}  // namespace
}  // namespace tracelet
