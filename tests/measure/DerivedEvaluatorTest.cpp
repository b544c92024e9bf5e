/*
 * Checks the derived-channel evaluator. An expression compiles only against CH1..CH4 and the
 * derived channels before its own slot, and its errors name the 1-based character position.
 * Evaluation passes the four raw words through each channel's scaling and fills the slots in
 * order. The block evaluator, fed 1000 seeded random words per channel, must match a plain
 * muparser Parser point by point.
 */
#include "measure/DerivedEvaluator.h"

#include <muParser.h>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// Puts the given texts into slots D1, D2 and so on in order; the remaining slots keep their
// defaults, which are off.
DerivedChannels Expressions(std::initializer_list<const char*> texts) {
    DerivedChannels channels = DefaultDerivedChannels();
    std::size_t k = 0;
    for (const char* text : texts) {
        channels[k].Kind = DerivedKind::Expression;
        channels[k].Expression = QString::fromUtf8(text);
        ++k;
    }
    return channels;
}

// The message names what is wrong and where, counting from 1.
TEST(DerivedEvaluatorTest, BadExpressionsNameThePosition) {
    // For "CH1 +* CH2" the position is 6 because "*" is the sixth character; a missing end points
    // one past the last character, as with 9 for "sqrt(CH1". CH5 is unknown with four channels, D1
    // cannot read itself, and the comma and "=" get messages of their own.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"CH1 +* CH2", "Unexpected operator \"*\" at position 6"},
        {"CH1 +", "Unexpected end of expression at position 6"},
        {"sqrt(CH1", "Missing parenthesis at position 9"},
        {"CH5 * 2", "Unexpected token \"CH5\" at position 1"},
        {"CH1 CH2", "Unexpected variable \"CH2\" at position 5"},
        {"atan2(CH1)", "Too few parameters for function \"atan2\" at position 10"},
        {"CH1)", "Unexpected parenthesis \")\" at position 4"},
        {"", "Expression is empty"},
        {"D1 + 1", "Unexpected token \"D1\" at position 1"},
        {"CH1, CH2",
         "An expression gives one value: \",\" only separates the arguments of a "
         "function"},
        {"CH1 = 3", "An expression cannot assign a value with \"=\" (\"==\" compares)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QString> error =
            DerivedEvaluator::ExpressionError(Expressions({c.text}), 0);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->toStdString(), c.message);
    }
    // Here "+" after "*" parses as a unary plus, so the expression is accepted.
    EXPECT_FALSE(DerivedEvaluator::ExpressionError(Expressions({"CH1 * + CH2"}), 0))
        << "a unary plus";
    // The position counts characters, not the bytes of their UTF-8.
    const std::optional<QString> wide =
        DerivedEvaluator::ExpressionError(Expressions({"CH1 + \u00b5"}), 0);
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->endsWith("at position 7")) << wide->toStdString();
}

// D2 reads D1; D1 reads nothing later; an expression over an off channel does not compile.
TEST(DerivedEvaluatorTest, LaterChannelsUseEarlierOnes) {
    // D1 and D2 are expressions, D3 pairs CH3 as the low word with CH4 as the high word into a
    // Uint32, and D4 reads D3 and D2.
    DerivedChannels channels = Expressions({"CH1 + CH2", "D1 * 2"});
    channels[2].Kind = DerivedKind::WordPair;
    channels[2].FirstChannel = 2;
    channels[2].Type = PairType::Uint32;
    channels[3].Kind = DerivedKind::Expression;
    channels[3].Expression = QStringLiteral("D3 / 65536 + D2");
    // Reading an earlier slot compiles; reading a later slot (D1 reading D2, or D3 reading D4) is
    // an error.
    EXPECT_FALSE(DerivedEvaluator::ExpressionError(channels, 1));
    EXPECT_FALSE(DerivedEvaluator::ExpressionError(channels, 3));
    EXPECT_TRUE(DerivedEvaluator::ExpressionError(Expressions({"D2"}), 0));
    EXPECT_TRUE(DerivedEvaluator::ExpressionError(Expressions({"CH1", "D1", "D4"}), 2));

    ChannelScalings scalings;
    scalings[0].Gain = 0.5;  // CH1 in half steps
    scalings[1].Signed = false;
    const DerivedEvaluator evaluator(channels, scalings);
    // CH1 is 10 × 0.5 = 5 and unsigned CH2 is 65535, so D1 = 65540 and D2 = 131080. D3 is 3 + 2 ×
    // 65536 = 0x00020003.
    const auto values = evaluator.Evaluate({10, -1, 3, 2});
    EXPECT_EQ(values[0], 5.0 + 65535.0);
    EXPECT_EQ(values[1], 2.0 * (5.0 + 65535.0));
    EXPECT_EQ(values[2], 0x00020003);
    EXPECT_EQ(values[3], 0x00020003 / 65536.0 + values[1]);

    // With every slot off, each derived value is NaN.
    const auto off = DerivedEvaluator(DefaultDerivedChannels(), scalings).Evaluate({1, 2, 3, 4});
    for (const double value : off) {
        EXPECT_TRUE(std::isnan(value));
    }
}

// The column program gives what muparser itself gives, point by point, for every kind of step,
// across block boundaries; NaN and infinity pass through.
TEST(DerivedEvaluatorTest, BlocksAgreeWithMuparser) {
    // Together these cover roots, powers, atan2 in each quadrant, comparisons, logic,
    // multi-argument functions, the ternary and constants. The last entry but one yields NaN and
    // infinity, through sqrt and log of negatives and a division by zero.
    const char* texts[] = {
        "sqrt(CH1^2 + CH2^2)",
        "CH3 - CH4",
        "atan2(CH2, CH1)",
        "atan2(-CH1, -CH2)",
        "atan2(CH1, 0) - atan2(0, CH2)",
        "-CH1 * 3 + 7 / CH2 - CH3^3 + CH4^4 + 2^CH1",
        "(CH1 < CH2) + (CH1 >= CH3) * 2 + (CH1 != CH4) * 4 + (CH2 == CH3) + (CH1 <= 0 && CH2 > 0) "
        "+ (CH3 > 0 || CH4 < 0)",
        "sum(CH1, CH2, CH3, CH4) + min(CH1, CH2) - max(CH3, CH4, 1) + avg(CH1, CH2)",
        "CH1 > 0 ? sqrt(CH1) : -CH2",
        "sqrt(CH1) + log(CH2) + 1 / (CH3 - CH3)",
        "_pi * CH1 + _e",
        "42",
    };
    // The fixed seed makes each run draw the same words.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> word(-32768, 32767);
    constexpr std::size_t kPoints = 1000;
    std::array<std::vector<std::int16_t>, kChannelCount> words;
    for (auto& column : words) {
        for (std::size_t i = 0; i < kPoints; ++i) {
            column.push_back(static_cast<std::int16_t>(word(random)));
        }
    }
    ChannelScalings scalings;
    // CH2 is read as Q15 and CH3 is shifted by -3, so the scalings take part in the comparison.
    scalings[1].FractionBits = 15;
    scalings[2].Offset = -3.0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const DerivedEvaluator evaluator(Expressions({text}), scalings);
        std::vector<double> got(kPoints);
        // Only D1 gets an output column; the other slots are off and are given null.
        evaluator.EvaluateBlock(
            {words[0].data(), words[1].data(), words[2].data(), words[3].data()}, kPoints,
            {got.data(), nullptr, nullptr, nullptr});
        // The reference parser binds CH1..CH4 to the values array, which is refilled with the
        // scaled words before each Eval.
        mu::Parser parser;
        std::array<double, kChannelCount> values{};
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            parser.DefineVar("CH" + std::to_string(c + 1), &values[c]);
        }
        parser.SetExpr(text);
        for (std::size_t i = 0; i < kPoints; ++i) {
            for (std::size_t c = 0; c < kChannelCount; ++c) {
                values[c] = scalings[c].Value(words[c][i]);
            }
            const double want = parser.Eval();
            // NaN never equals itself, so a NaN result is checked with isnan.
            if (std::isnan(want)) {
                ASSERT_TRUE(std::isnan(got[i])) << i;
            } else {
                ASSERT_DOUBLE_EQ(got[i], want) << i;
            }
        }
    }
}

}  // namespace
}  // namespace tracelet
