/*
 * Checks the hex dump layout and the text of one received block. HexDumpText writes 16 bytes per
 * line: an offset, the bytes in two groups of eight, and the printable ASCII characters between
 * bars. Offsets widen when the data needs it, and every line keeps the same width.
 * ReceivedBlockText combines the hex, text or dump display with an optional timestamp and starts a
 * new line where the display needs one.
 */
#include "terminal/HexDump.h"
#include "terminal/ReceivedBlockText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace tracelet {
namespace {

// The size is given explicitly because the literals contain NUL bytes that strlen would stop at.
std::vector<std::uint8_t> Bytes(const char* text, std::size_t size) {
    return {reinterpret_cast<const std::uint8_t*>(text),
            reinterpret_cast<const std::uint8_t*>(text) + size};
}

TEST(HexDumpTest, SixteenBytesPerLineWithOffsetAndCharacters) {
    struct DumpCase {
        std::vector<std::uint8_t> bytes;
        QString dump;
    };
    const DumpCase cases[] = {
        {{}, QString()},
        {Bytes("Hello", 5),
         QStringLiteral("0000  48 65 6C 6C 6F                                    |Hello|\n")},
        {Bytes("Hello\r\n\0\x01\x02\x03\x04\x05\x06\x07\x08", 16),
         QStringLiteral("0000  48 65 6C 6C 6F 0D 0A 00  01 02 03 04 05 06 07 08  "
                        "|Hello...........|\n")},
        // The 17th byte starts a line of its own, its characters lined up with those above.
        {Bytes("0123456789abcdef~\x7F\xFF\x20", 20),
         QStringLiteral(
             "0000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  |0123456789abcdef|\n"
             "0010  7E 7F FF 20                                       |~.. |\n")},
        {Bytes("\x80\xA0\xE9\x1F", 4),
         QStringLiteral("0000  80 A0 E9 1F                                       |....|\n")},
    };
    for (const DumpCase& c : cases) {
        EXPECT_EQ(HexDumpText(c.bytes), c.dump) << c.bytes.size() << " bytes";
    }
}

// 0x10010 bytes make 0x1001 lines, and the last line starts at offset 0x10000, which needs five
// hex digits; every offset then takes five digits, from "00000" on.
TEST(HexDumpTest, OffsetsGrowPastFourDigitsAndEveryLineIsAsWide) {
    std::vector<std::uint8_t> bytes(0x10010);
    // The uint8_t counter wraps every 256 bytes, so any line whose offset is a multiple of 0x100
    // starts 00 01 02.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = HexDumpText(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 0x1001);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("00000  00 01 02")));
    EXPECT_TRUE(lines[0x100].startsWith(QStringLiteral("01000  00 01 02")));
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("10000  00 01 02")));
    for (const QString& line : lines) {
        // The bar column must be the same on every line, whatever width the offsets take.
        ASSERT_EQ(line.indexOf(QLatin1Char('|')), lines.front().indexOf(QLatin1Char('|')))
            << qPrintable(line);
    }
}

TEST(ReceivedBlockTextTest, DumpsAndTimestampsStartOnANewLine) {
    // The stamp shows milliseconds as three digits: 42 becomes .042.
    const QTime at(9, 5, 7, 42);
    const std::vector<std::uint8_t> ok = Bytes("OK\r\n", 4);
    struct BlockCase {
        ReceiveView::Format format;
        bool timestamps;
        bool atLineStart;
        QString shown;
    };
    using Format = ReceiveView::Format;
    const BlockCase cases[] = {
        // The plain displays continue the last line, exactly as without these options.
        {Format::Hex, false, false, QStringLiteral("4F 4B 0D 0A ")},
        {Format::Text, false, false, QStringLiteral("OK\n")},
        {Format::Hex, true, false, QStringLiteral("\n[09:05:07.042] 4F 4B 0D 0A ")},
        {Format::Text, true, true, QStringLiteral("[09:05:07.042] OK\n")},
        {Format::Dump, false, true,
         QStringLiteral("0000  4F 4B 0D 0A                                       |OK..|\n")},
        {Format::Dump, false, false,
         QStringLiteral("\n0000  4F 4B 0D 0A                                       |OK..|\n")},
        {Format::Dump, true, true,
         QStringLiteral("[09:05:07.042] 4 bytes\n"
                        "0000  4F 4B 0D 0A                                       |OK..|\n")},
    };
    for (const BlockCase& c : cases) {
        bool crPending = false;
        EXPECT_EQ(ReceivedBlockText(ok, {c.format, c.timestamps}, crPending, at, c.atLineStart),
                  c.shown)
            << static_cast<int>(c.format) << ' ' << c.timestamps << ' ' << c.atLineStart;
    }

    // A CR LF split across two stamped text blocks still ends one line.
    bool crPending = false;
    const ReceiveView stamped{Format::Text, true};
    // The first block ends with CR and leaves it pending, so the second block's LF is dropped and
    // only "b" follows its stamp.
    EXPECT_EQ(ReceivedBlockText(Bytes("a\r", 2), stamped, crPending, at, true),
              QStringLiteral("[09:05:07.042] a\n"));
    EXPECT_EQ(ReceivedBlockText(Bytes("\nb", 2), stamped, crPending, at, true),
              QStringLiteral("[09:05:07.042] b"));
}

}  // namespace
}  // namespace tracelet
