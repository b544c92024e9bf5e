/*
 * Checks ArrivedBytes, which keeps each non-empty piece of received bytes with its arrival time
 * until Take hands them all over and empties it. HasRoom turns false once the held bytes reach the
 * limit given at construction.
 */
#include "terminal/ArrivedBytes.h"

#include <gtest/gtest.h>

#include <array>

namespace tracelet {
namespace {

TEST(ArrivedBytesTest, KeepsEachPieceWithItsTimeUntilTakenAndStopsTakingWhenFull) {
    ArrivedBytes arrived(4);
    const std::array<std::uint8_t, 3> first = {1, 2, 3};
    const std::array<std::uint8_t, 2> second = {4, 5};
    const QTime early(10, 0, 0, 5);
    const QTime late(10, 0, 0, 95);
    EXPECT_TRUE(arrived.HasRoom());
    // The first piece holds 3 of the 4 bytes allowed, so there is still room.
    arrived.Add(first, early);
    arrived.Add({}, late);  // nothing read: no piece
    EXPECT_TRUE(arrived.HasRoom());
    // The whole 2-byte piece is kept even though it takes the total to 5, past the limit; only
    // HasRoom reports that the buffer is full.
    arrived.Add(second, late);
    EXPECT_FALSE(arrived.HasRoom());

    const std::vector<ArrivedBytes::Piece> pieces = arrived.Take();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].at, early);
    EXPECT_EQ(pieces[0].bytes, QByteArray("\x01\x02\x03"));
    EXPECT_EQ(pieces[1].at, late);
    EXPECT_EQ(pieces[1].bytes, QByteArray("\x04\x05"));
    // Take empties the buffer, so there is room again and a second Take returns nothing.
    EXPECT_TRUE(arrived.HasRoom());
    EXPECT_TRUE(arrived.Take().empty());
}

}  // namespace
}  // namespace tracelet
