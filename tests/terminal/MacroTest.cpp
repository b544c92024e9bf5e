/*
 * Tests three free functions on a Macro. MacroFrame turns a macro into the bytes to send, using
 * its content, its format, its CRC flag and the chosen line ending. MacroProblem returns an empty
 * string for a macro that can be kept, or else the one message that explains why not. MacroCaption
 * picks the caption shown for a macro. Each table of cases is walked in a loop, and a failure
 * names the macro's content.
 */
#include "terminal/Macro.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(MacroTest, FrameFollowsFormatCrcAndLineEnding) {
    struct FrameCase {
        Macro macro;
        LineEnding ending;
        QByteArray frame;
    };
    // In the hex case the six data bytes gain two CRC bytes, because the fourth field is true. The
    // line ending only rewrites "\n" in text content: CrLf gives "\r\n", Cr gives "\r", and None
    // removes it, so "AT\n" becomes the two bytes "AT".
    const FrameCase cases[] = {
        {{"", "01 03 00 00 00 0A", SendFormat::Hex, true, 0},
         LineEnding::Lf,
         QByteArray("\x01\x03\x00\x00\x00\x0A\xC5\xCD", 8)},
        {{"", "AT\nX", SendFormat::Text, false, 0}, LineEnding::CrLf, "AT\r\nX"},
        {{"", "AT\nX", SendFormat::Text, false, 0}, LineEnding::Cr, "AT\rX"},
        {{"", "AT\n", SendFormat::Text, false, 0}, LineEnding::None, "AT"},
    };
    for (const FrameCase& c : cases) {
        // Every case here is valid input, so the error must be None before the bytes are compared.
        const SendFrameResult result = MacroFrame(c.macro, c.ending);
        EXPECT_EQ(result.error, SendFrameError::None) << qPrintable(c.macro.content);
        EXPECT_EQ(result.frame, c.frame) << qPrintable(c.macro.content);
    }
}

// An empty problem means the macro is kept. A period of 0 passes, while 9001 and -5 are refused.
// Length is counted after the line break is widened to two bytes: 254 x plus "\n" comes to 256,
// over the 255 limit. The same 254 bytes fit without a CRC, but with one they exceed 253.
TEST(MacroTest, OnlyAMacroThatCanBeSentIsKept) {
    struct ProblemCase {
        Macro macro;
        QString problem;  // empty: kept
    };
    const QString hexProblem =
        QStringLiteral("Hexadecimal frames hold only the digits 0-9, A-F and spaces.");
    const ProblemCase cases[] = {
        {{"Ping", "01 02", SendFormat::Hex, false, 0}, {}},
        {{"", "A\n", SendFormat::Text, true, 9000}, {}},
        {{"Empty", "", SendFormat::Hex, false, 0},
         QStringLiteral("The macro has nothing to send.")},
        {{"", "zz", SendFormat::Hex, false, 0}, hexProblem},
        {{"", "01\n02", SendFormat::Hex, false, 0}, hexProblem},
        {{"", "\u20ac", SendFormat::Text, false, 0},
         QStringLiteral("Text frames hold only characters of Latin-1.")},
        {{"", "x", SendFormat::Text, false, 9001},
         QStringLiteral("The period must be 1 to 9000 ms.")},
        {{"", "x", SendFormat::Text, false, -5},
         QStringLiteral("The period must be 1 to 9000 ms.")},
        // 254 bytes fit a frame but not before a CRC16.
        {{"", QString(254, u'x'), SendFormat::Text, false, 0}, {}},
        {{"", QString(254, u'x'), SendFormat::Text, true, 0},
         QStringLiteral("Too much data! A frame holds at most 253 bytes before its CRC16.")},
        // Checked with the longest line break, so any choice made later still fits.
        {{"", QString(254, u'x') + QStringLiteral("\n"), SendFormat::Text, false, 0},
         QStringLiteral("Too much data! A frame holds at most 255 bytes.")},
    };
    for (const ProblemCase& c : cases) {
        // Only the first ten characters tag a failure, so the 254-character cases stay readable.
        EXPECT_EQ(MacroProblem(c.macro), c.problem) << qPrintable(c.macro.content.left(10));
    }
    // A macro with a non-empty name is captioned by that name, whatever its index.
    EXPECT_EQ(MacroCaption({"Ping", "01", SendFormat::Hex, false, 0}, 0), QStringLiteral("Ping"));
    // An empty macro at index 7 is captioned "M8", so the number in the caption is one above the
    // index.
    EXPECT_EQ(MacroCaption({}, 7), QStringLiteral("M8"));
}

}  // namespace
}  // namespace tracelet
