/*
 * Checks ParseWriteValue and WriteValueText. ParseWriteValue turns typed text into the word to
 * write for a WriteTarget, or into a reason it cannot. WriteValueText shows a written word again.
 * Each case gives the text and target, then either the value with its shown text or the exact
 * reason.
 */
#include "measure/WriteValue.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// A plain integer target at a fixed address, sized in bytes, with no scaling.
WriteTarget Integer(std::uint8_t size, bool isSigned) {
    return {0x20000010, size, isSigned, std::nullopt};
}

WriteTarget Scaled(const ChannelScaling& scaling) {
    return {0x20000010, 2, scaling.Signed, scaling};
}

// The word is read as a signed Q15 fraction times 3.3: 0x4000 is 16384 / 32768 * 3.3 = 1.65 V and
// 0x8000 is -3.3 V. The largest word, 32767, gives 3.2999 V, so 3.3 is refused.
ChannelScaling Volts() {
    ChannelScaling scaling;
    scaling.FractionBits = 15;  // Q15 of 3.3 V
    scaling.Gain = 3.3;
    scaling.Unit = QStringLiteral("V");
    return scaling;
}

// What is typed becomes the written bytes, or a reason; what is read back shows as typed.
TEST(WriteValueTest, TextsBecomeBytesOrAReasonAndBytesReadBackAsTyped) {
    const struct {
        const char* text;
        WriteTarget target;
        std::optional<std::uint32_t> value;
        const char* problemOrShown;  // the problem, or the value's text when it is written
    } cases[] = {
        {"1000", Integer(2, true), 1000, "1000"},
        {" -1 ", Integer(2, true), 0xFFFF, "-1"},
        {"-32768", Integer(2, true), 0x8000, "-32768"},
        {"32768", Integer(2, true), std::nullopt,
         "32768 does not fit in signed 2 bytes: they hold -32768 to 32767"},
        {"65535", Integer(2, false), 0xFFFF, "65535"},
        {"-1", Integer(2, false), std::nullopt,
         "-1 does not fit in unsigned 2 bytes: they hold 0 to 65535"},
        {"0xff", Integer(1, false), 0xFF, "255"},
        {"-128", Integer(1, true), 0x80, "-128"},
        {"128", Integer(1, true), std::nullopt,
         "128 does not fit in signed 1 bytes: they hold -128 to 127"},
        {"-2147483648", Integer(4, true), 0x80000000, "-2147483648"},
        {"4294967295", Integer(4, false), 0xFFFFFFFF, "4294967295"},
        {"0xFFFFFFFFFFFFFFFF", Integer(4, false), std::nullopt,
         "\"0xFFFFFFFFFFFFFFFF\" is not a whole number (decimal, or hex after 0x)"},
        {"1.5", Integer(2, true), std::nullopt,
         "\"1.5\" is not a whole number (decimal, or hex after 0x)"},
        {"", Integer(2, true), std::nullopt,
         "\"\" is not a whole number (decimal, or hex after 0x)"},
        {"1.65", Scaled(Volts()), 0x4000, "1.6500 V"},
        {"-3.3", Scaled(Volts()), 0x8000, "-3.3000 V"},
        {"3.3", Scaled(Volts()), std::nullopt,
         "3.3 V does not fit in the word at 20000010: it holds -3.3 V to 3.2999 V"},
        {"abc", Scaled(Volts()), std::nullopt, "\"abc\" is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedWrite parsed = ParseWriteValue(QString::fromLatin1(c.text), c.target);
        EXPECT_EQ(parsed.Value, c.value);
        // Negative integers come back as two's complement in the target's size, so -1 in two bytes
        // is 0xFFFF and still shows as -1.
        if (parsed.Value) {
            EXPECT_TRUE(parsed.Problem.isEmpty());
            EXPECT_EQ(WriteValueText(*parsed.Value, c.target).toStdString(), c.problemOrShown);
        } else {
            EXPECT_EQ(parsed.Problem.toStdString(), c.problemOrShown);
        }
    }
}

}  // namespace
}  // namespace tracelet
