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

}  // namespace
}  // namespace tracelet
