/*
 * Checks the two plain receive displays. Hex shows every byte as two uppercase digits and a space.
 * Text shows bytes up to the first zero as Latin-1 and turns CR LF and lone CR into one newline. A
 * crPending flag carries a trailing CR from one block to the next.
 */
#include "terminal/DisplayText.h"

#include <gtest/gtest.h>

#include <vector>

namespace tracelet {
namespace {

TEST(HexDisplayTextTest, TwoUppercaseDigitsAndASpacePerByte) {
    const std::vector<std::uint8_t> bytes = {0x00, 0x0A, 0xFF, 0x41};
    // Every byte, the last included, is followed by a space; no bytes give a null QString.
    EXPECT_EQ(HexDisplayText(bytes), QStringLiteral("00 0A FF 41 "));
    EXPECT_EQ(HexDisplayText({}), QString());
}

TEST(TextDisplayTextTest, ShowsBytesUpToTheFirstZeroAsLatin1) {
    struct TextCase {
        std::vector<std::uint8_t> bytes;
        QString shown;
    };
    const TextCase cases[] = {
        {{'A', 'B', 0x00, 'C', 'D'}, QStringLiteral("AB")},
        {{0x00, 'A'}, QString()},
        {{'x', 0xE9, 0xFF}, QStringLiteral("x\u00e9\u00ff")},
        {{'a', '\r', '\n', 'b', '\r', 'c', '\n', 'd'}, QStringLiteral("a\nb\nc\nd")},
        {{'\n', '\n'}, QStringLiteral("\n\n")},
    };
    for (const TextCase& c : cases) {
        // Each case starts with no CR pending, so no case affects the next.
        bool crPending = false;
        EXPECT_EQ(TextDisplayText(c.bytes, crPending), c.shown);
    }
}

TEST(TextDisplayTextTest, CrLfSplitAcrossBlocksEndsOneLine) {
    bool crPending = false;
    const std::vector<std::uint8_t> first = {'a', '\r'};
    const std::vector<std::uint8_t> second = {'\n', 'b', '\r'};
    const std::vector<std::uint8_t> third = {'c'};
    // The trailing CR is shown as a newline at once and leaves crPending set, so the LF that opens
    // the next block is dropped rather than shown as a second newline.
    EXPECT_EQ(TextDisplayText(first, crPending), QStringLiteral("a\n"));
    EXPECT_EQ(TextDisplayText(second, crPending), QStringLiteral("b\n"));
    EXPECT_EQ(TextDisplayText(third, crPending), QStringLiteral("c"));
}

}  // namespace
}  // namespace tracelet
