/*
 * Checks how a channel's scaling turns a raw 16-bit word into a value: the word is read in a
 * format (signed, unsigned, Q15, Q8.8 or custom fraction bits) or cut to a bit field, then gain
 * and offset apply. It also checks that a value maps back to where its word lies on the plot, that
 * a scaling's format can be recovered, how values print as text, which settings are invalid, and
 * how typed numbers parse.
 */
#include "measure/ChannelScaling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tracelet {
namespace {

// Sets FractionBits before ApplyFormat so that a Custom format has its bit count; for Custom with
// 4 bits, word -8 reads as -8 / 2^4 = -0.5.
ChannelScaling Format(WordFormat format, int customBits = 0) {
    ChannelScaling scaling;
    scaling.FractionBits = customBits;
    ApplyFormat(format, scaling);
    return scaling;
}

// Each word is the int16 as the channel receives it. An unsigned format reads -32768 as 0x8000 =
// 32768, Q15 divides by 32768 (so -32768 gives -1), and Q8.8 divides by 256 (0x0180 = 384 gives
// 1.5).
TEST(ChannelScalingTest, WordsReadInEachFormatAtTheEdges) {
    const struct {
        const char* name;
        ChannelScaling scaling;
        std::int16_t word;
        double value;
    } cases[] = {
        {"signed min", Format(WordFormat::Signed16), -32768, -32768.0},
        {"signed max", Format(WordFormat::Signed16), 32767, 32767.0},
        {"unsigned 0x8000", Format(WordFormat::Unsigned16), -32768, 32768.0},
        {"unsigned 0xFFFF", Format(WordFormat::Unsigned16), -1, 65535.0},
        {"Q15 min", Format(WordFormat::Q15), -32768, -1.0},
        {"Q15 max", Format(WordFormat::Q15), 32767, 32767.0 / 32768.0},
        {"Q15 zero", Format(WordFormat::Q15), 0, 0.0},
        {"Q8.8 one and a half", Format(WordFormat::Q8_8), 0x0180, 1.5},
        {"Q8.8 min", Format(WordFormat::Q8_8), -32768, -128.0},
        {"custom 4 bits", Format(WordFormat::Custom, 4), -8, -0.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.scaling.Value(c.word), c.value) << c.name;
        // The plot holds the words as the channel reads them: a value lies where its word does,
        // an unsigned word's upper half above 32767, not below zero.
        EXPECT_DOUBLE_EQ(c.scaling.PlottedWord(c.value), c.scaling.WordValue(c.word)) << c.name;
    }
}

TEST(ChannelScalingTest, GainAndOffsetFollowTheFormatAndNamesRoundTrip) {
    ChannelScaling scaling = Format(WordFormat::Q15);
    scaling.Gain = 3.3;
    scaling.Offset = -1.65;
    EXPECT_DOUBLE_EQ(scaling.Value(16384), 0.5 * 3.3 - 1.65);
    EXPECT_FALSE(scaling.IsIdentity());
    EXPECT_TRUE(ChannelScaling{}.IsIdentity());

    for (WordFormat format :
         {WordFormat::Signed16, WordFormat::Unsigned16, WordFormat::Q15, WordFormat::Q8_8}) {
        // Each named format survives the round trip through a scaling, and 12 fraction bits match
        // no named format, so they read back as Custom.
        EXPECT_EQ(FormatOf(Format(format)), format) << FormatName(format).toStdString();
    }
    EXPECT_EQ(FormatOf(Format(WordFormat::Custom, 12)), WordFormat::Custom);

    // Text keeps six significant digits and switches to an exponent for large values; a unit
    // follows after a space.
    EXPECT_EQ(scaling.Text(0.123456789), "0.123457");
    scaling.Unit = QStringLiteral("V");
    EXPECT_EQ(scaling.Text(-1650000.0), "-1.65e+06 V");

    // Seventeen fraction bits are more than a 16-bit word holds. A NaN gain, a zero gain and a
    // negative-zero gain are all refused.
    ChannelScaling bad;
    bad.FractionBits = 17;
    EXPECT_FALSE(bad.IsValid());
    bad.FractionBits = 0;
    bad.Gain = std::nan("");
    EXPECT_FALSE(bad.IsValid());
    bad.Gain = 0.0;
    EXPECT_FALSE(bad.IsValid()) << "every word would read as the offset";
    bad.Gain = -0.0;
    EXPECT_FALSE(bad.IsValid());
}

// A bit-field channel extracts its bits from the word, sign-extended where the field is signed,
// and then scales them like a word; a field must lie within the word.
TEST(ChannelScalingTest, BitFieldsReadTheirBitsOfTheWord) {
    // Builds a bit-field scaling with the default format, gain and offset.
    const auto field = [](bool isSigned, int shift, int width) {
        ChannelScaling scaling;
        scaling.Signed = isSigned;
        scaling.BitShift = shift;
        scaling.BitWidth = width;
        return scaling;
    };
    const struct {
        const char* name;
        ChannelScaling scaling;
        std::uint16_t word;
        std::int32_t value;
    } cases[] = {
        {"unsigned 3 bits at 0", field(false, 0, 3), 0xBEED, 5},
        {"unsigned 5 bits at 3", field(false, 3, 5), 0x008D, 17},
        {"signed 8 bits at 8, negative", field(true, 8, 8), 0xFD8D, -3},
        {"signed 8 bits at 8, positive", field(true, 8, 8), 0x7F00, 127},
        {"signed 1 bit", field(true, 15, 1), 0x8000, -1},
        {"unsigned 15 bits at 1", field(false, 1, 15), 0xFFFF, 32767},
        {"whole word", field(false, 0, 16), 0xFFFF, 65535},
    };
    // 0xBEED keeps its low 3 bits, 101 = 5. 0x008D shifted right by 3 is 0x11 = 17. 0xFD8D shifted
    // right by 8 is 0xFD, which is -3 as a signed byte.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.scaling.IsValid()) << c.name;
        EXPECT_EQ(c.scaling.WordValue(static_cast<std::int16_t>(c.word)), c.value) << c.name;
        // A bit field is never the identity, even when it spans the whole word unsigned.
        EXPECT_EQ(c.scaling.IsIdentity(), false) << c.name;
    }
    ChannelScaling gained = field(true, 8, 8);
    gained.Gain = 0.5;
    // The field of 0xFD00 is -3, and a gain of 0.5 turns it into -1.5.
    EXPECT_DOUBLE_EQ(gained.Value(static_cast<std::int16_t>(0xFD00)), -1.5);
    // Shift 12 plus width 8 reaches bit 20, past the 16-bit word.
    EXPECT_FALSE(field(false, 12, 8).IsValid()) << "past the word's top";
    EXPECT_FALSE(field(false, 0, 0).IsValid());
    EXPECT_FALSE(field(false, -1, 4).IsValid());
}

// Surrounding spaces and an exponent are accepted. A comma decimal point, empty text, inf, nan, an
// overflow to infinity and trailing letters all give no value.
TEST(ChannelScalingTest, TypedNumbers) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"0.001", 0.001},        {" -2.5e3 ", -2500.0},  {"1,5", std::nullopt},
                 {"", std::nullopt},      {"inf", std::nullopt},  {"nan", std::nullopt},
                 {"1e999", std::nullopt}, {"12abc", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDecimal(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

}  // namespace
}  // namespace tracelet
