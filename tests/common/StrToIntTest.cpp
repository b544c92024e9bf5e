/*
 * Tests that TryStrToInt accepts signed decimal and "$", "0x" or "x" hexadecimal text, refuses
 * malformed or out-of-range text, and that StrToInt throws ConversionError with a message quoting
 * the text.
 */
#include "common/StrToInt.h"

#include <gtest/gtest.h>

#include <optional>

namespace tracelet {
namespace {

struct Case {
    const char* text;
    // An empty optional would mean refusal, though each case here expects a value.
    std::optional<std::int32_t> expected;
};

TEST(StrToInt, ConvertsDecimalAndHexadecimalForms) {
    // Hex takes any 32-bit pattern, so "0xFFFFFFFF" gives -1 and "$80000000" gives INT32_MIN, and
    // leading zeros beyond eight digits are allowed.
    const Case cases[] = {
        {"0", 0},
        {"115200", 115200},
        {"   42", 42},
        {"+7", 7},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$1C200", 115200},
        {"0x100", 256},
        {"0X100", 256},
        {"x1f", 31},
        {"X1F", 31},
        {"0xFFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"0x00000000FF", 255},
        {"-$10", -16},
        {"  -0x1", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TryStrToInt(c.text), c.expected) << c.text;
    }
}

TEST(StrToInt, RefusesMalformedText) {
    // Leading spaces pass, but a tab or a trailing space is refused, and so is hex beyond 32 bits.
    const char* refused[] = {
        "",    " ",          "+",           "-",           "0x",
        "$",   "x",          "12 ",         "12a",         "1.5",
        "abc", "2147483648", "-2147483649", "0x100000000", "$FFFFFFFFF",
        "0xG", "--1",        "+-1",         "\t5",         "99999999999999999999",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(TryStrToInt(text).has_value()) << "'" << text << "'";
    }
}

TEST(StrToInt, ThrowsWithTheUserFacingMessage) {
    EXPECT_EQ(StrToInt("$1C200"), 115200);
    try {
        StrToInt("0x");
        FAIL() << "no exception";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'0x' is not a valid integer value");
    }
}

}  // namespace
}  // namespace tracelet
