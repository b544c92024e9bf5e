#include "measure/ChannelScaling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tracelet {
namespace {

ChannelScaling Format(WordFormat format, int customBits = 0) {
    ChannelScaling scaling;
    scaling.FractionBits = customBits;
    ApplyFormat(format, scaling);
    return scaling;
}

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
        EXPECT_EQ(FormatOf(Format(format)), format) << FormatName(format).toStdString();
    }
    EXPECT_EQ(FormatOf(Format(WordFormat::Custom, 12)), WordFormat::Custom);

    EXPECT_EQ(scaling.Text(0.123456789), "0.123457");
    scaling.Unit = QStringLiteral("V");
    EXPECT_EQ(scaling.Text(-1650000.0), "-1.65e+06 V");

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
