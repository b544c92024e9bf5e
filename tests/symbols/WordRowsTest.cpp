/*
 * Tests how BuildVariableRows turns a symbol listing into display rows paired with how a 16-bit
 * channel reads each one. It also checks how WordReadText, RefusalText and SignedWord describe
 * those reads. Rows and Reads come back as parallel vectors, and the tests find a row by name. A
 * 4-byte integer such as position shows up as two rows, :lo and :hi, whose word addresses swap
 * with the byte order.
 */
#include "symbols/WordRows.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// Builds one listing entry; the non-bit-field rows leave bit size and offset at their zero
// defaults.
Variable Row(const char* name, std::uint64_t address, std::uint64_t size, ValueKind kind,
             std::uint8_t bitSize = 0, std::uint8_t bitOffset = 0) {
    Variable variable;
    variable.Name = name;
    variable.Address = address;
    variable.Size = size;
    variable.Kind = kind;
    variable.BitSize = bitSize;
    variable.BitOffset = bitOffset;
    return variable;
}

// Each row as a channel reads it, in both byte orders: the word's address and, for bit-fields,
// which of its bits; a field that crosses a word and a float cannot be read.
TEST(WordRows, EachRowReadsTheWordThatHoldsIt) {
    // Each address puts a row in a different spot of a 16-bit word. byte sits at an odd address,
    // bf.c fills the upper byte of the word at 0x1010, and flag is bit 6 of 0x1013. across.high
    // starts at bit 4 of 0x1015 and runs 8 bits, so it ends in 0x1016, past the word at 0x1014.
    const std::vector<Variable> listing{
        Row("word", 0x1000, 2, ValueKind::SignedInt),
        Row("byte", 0x1003, 1, ValueKind::UnsignedInt),
        Row("position", 0x1004, 4, ValueKind::SignedInt),
        Row("voltage", 0x1008, 4, ValueKind::Float),
        Row("bf.b", 0x1010, 1, ValueKind::UnsignedInt, 5, 3),
        Row("bf.c", 0x1011, 1, ValueKind::SignedInt, 8, 0),
        Row("flag", 0x1013, 1, ValueKind::UnsignedInt, 1, 6),
        Row("across.high", 0x1015, 2, ValueKind::UnsignedInt, 8, 4),
    };
    struct Case {
        const char* name;
        bool bigEndian;
        WordRead read;
        std::uint64_t wordAddress;
        int shift;
        int width;
        const char* text;
    };
    // flag, big-endian, as a trace: 0x1013 is the second, lower byte of the word at 0x1012. Its
    // bit 6 from the top is bit 14 from the word's top, which is a shift of 15 - 14 = 1 from the
    // bottom.
    const Case cases[] = {
        {"word", false, WordRead::Word, 0x1000, 0, 16, "16-bit word"},
        {"byte", false, WordRead::Byte, 0x1003, 0, 16, "byte + next byte"},
        {"position:lo", false, WordRead::LowHalf, 0x1004, 0, 16, "low 16 bits"},
        {"position:hi", false, WordRead::HighHalf, 0x1006, 0, 16, "high 16 bits"},
        {"position:lo", true, WordRead::LowHalf, 0x1006, 0, 16, "low 16 bits"},
        {"position:hi", true, WordRead::HighHalf, 0x1004, 0, 16, "high 16 bits"},
        {"voltage", false, WordRead::NotAWord, 0x1008, 0, 16, "float: not a 16-bit word"},
        {"bf.b", false, WordRead::Bits, 0x1010, 3, 5, "bits 3..7 of the word at 00001010"},
        {"bf.c", false, WordRead::Bits, 0x1010, 8, 8, "bits 8..15 of the word at 00001010"},
        {"flag", false, WordRead::Bits, 0x1012, 14, 1, "bit 14 of the word at 00001012"},
        // Big-endian bits count from the most significant: the first byte is the word's top.
        {"bf.b", true, WordRead::Bits, 0x1010, 8, 5, "bits 8..12 of the word at 00001010"},
        {"bf.c", true, WordRead::Bits, 0x1010, 0, 8, "bits 0..7 of the word at 00001010"},
        {"flag", true, WordRead::Bits, 0x1012, 1, 1, "bit 1 of the word at 00001012"},
        {"across.high", false, WordRead::NotAWord, 0x1014, 0, 16, "bit-field across two words"},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case because byte order is an argument of the build; Reads is later
        // indexed by a position found in Rows, hence the size check.
        const VariableRows rows = BuildVariableRows(listing, c.bigEndian);
        ASSERT_EQ(rows.Rows.size(), rows.Reads.size());
        std::size_t at = 0;
        // A split integer is listed only under its suffixed names, so the case names carry :lo or
        // :hi.
        while (at < rows.Rows.size() && rows.Rows[at].Name != c.name) {
            ++at;
        }
        ASSERT_LT(at, rows.Rows.size()) << c.name;
        const RowRead& read = rows.Reads[at];
        SCOPED_TRACE(std::string(c.name) + (c.bigEndian ? " big-endian" : " little-endian"));
        EXPECT_EQ(read.Read, c.read);
        EXPECT_EQ(read.WordAddress, c.wordAddress);
        if (read.Read == WordRead::Bits) {
            EXPECT_EQ(read.Shift, c.shift);
            EXPECT_EQ(read.Width, c.width);
        }
        EXPECT_EQ(WordReadText(rows.Rows[at], read), c.text);
        // A refusal text is expected exactly for NotAWord reads and must be empty for every other
        // kind of read.
        EXPECT_EQ(RefusalText(rows.Rows[at], read).empty(), c.read != WordRead::NotAWord);
    }
}

// Each refusal names the row and gives its reason from the row's own data: a float's byte size, a
// bit-field's width, or the length of a variable of kind Other.
TEST(WordRows, RefusalsSayWhy) {
    const VariableRows rows =
        BuildVariableRows({Row("voltage", 0x1008, 4, ValueKind::Float),
                           Row("across.high", 0x1015, 2, ValueKind::UnsignedInt, 8, 4),
                           Row("state", 0x1100, 20, ValueKind::Other)},
                          false);
    EXPECT_EQ(RefusalText(rows.Rows[0], rows.Reads[0]),
              "voltage is a float (4 bytes). A channel reads one 16-bit word, which shows no "
              "float's value; a 4-byte float goes onto two channels with \"Assign to CH1+CH2\" "
              "(its context menu).");
    EXPECT_EQ(RefusalText(rows.Rows[1], rows.Reads[1]),
              "across.high is a bit-field of 8 bits that crosses the boundary of the 16-bit "
              "words a channel reads; it cannot be shown on a channel.");
    EXPECT_EQ(RefusalText(rows.Rows[2], rows.Reads[2]),
              "state is 20 bytes long; a channel reads one 16-bit word. Pick one of its members "
              "or elements.");
}

TEST(WordRows, SignednessFollowsTheTypeExceptForALowHalf) {
    const VariableRows rows =
        BuildVariableRows({Row("position", 0x1004, 4, ValueKind::SignedInt),
                           Row("bf.c", 0x1011, 1, ValueKind::SignedInt, 8, 0),
                           Row("bf.b", 0x1010, 1, ValueKind::UnsignedInt, 5, 3),
                           Row("raw", 0x1020, 2, ValueKind::Other)},
                          false);
    // Five expectations for four variables, because position yields its :lo row and then its :hi
    // row. The low half of a signed value reads unsigned, the high half signed. bf.c and bf.b
    // follow their kinds, and raw, of kind Other, gets no answer.
    const std::optional<bool> expected[] = {false, true, true, false, std::nullopt};
    for (std::size_t i = 0; i < rows.Rows.size(); ++i) {
        EXPECT_EQ(SignedWord(rows.Rows[i], rows.Reads[i]), expected[i]) << rows.Rows[i].Name;
    }
}

}  // namespace
}  // namespace tracelet
