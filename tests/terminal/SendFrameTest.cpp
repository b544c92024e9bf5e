/*
 * Tests BuildSendFrame and AppendCrc16. BuildSendFrame turns typed input into frame bytes under a
 * format and a byte limit, and reports None, InvalidData or TooLong. AppendCrc16 adds two check
 * bytes to a frame. The two limit constants tie them together: the largest frame allowed before a
 * CRC, plus its two bytes, is exactly the overall limit. Frames are compared as spaced hex dumps,
 * so a failure prints readable bytes.
 */
#include "terminal/SendFrame.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// Each int is cast to char, so values 0x80 to 0xFF become single raw bytes. Zero bytes are kept
// too, which a QByteArray built from a C string would cut off.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int value : values) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

// The name tags a failing case. When error is not None, frame is left empty, because a refused
// input must produce no bytes.
struct FrameCase {
    const char* name;
    QString input;
    SendFormat format;
    SendFrameError error;
    QByteArray frame;
};

// The hex rules shown: blanks at the edges are ignored, and each token yields the low byte of its
// value ("123" gives 0x23). Values above 7FFFFFFF, or longer than 32 bits, give 0xFF. A comma, a
// 0x prefix, a minus sign, a non-ASCII character, a tab or a line break between tokens all refuse
// the input. Text is sent as typed, with "\n" sent as "\r\n" and only Latin-1 characters allowed.
TEST(BuildSendFrameTest, TurnsInputIntoBytesOrRefusesIt) {
    const FrameCase cases[] = {
        {"tokens between blanks", QStringLiteral(" 1 a  FF\t"), SendFormat::Hex,
         SendFrameError::None, Bytes({0x01, 0x0A, 0xFF})},
        {"low byte of a long token", QStringLiteral("123"), SendFormat::Hex, SendFrameError::None,
         Bytes({0x23})},
        {"above 7FFFFFFF saturates", QStringLiteral("80000000"), SendFormat::Hex,
         SendFrameError::None, Bytes({0xFF})},
        {"beyond 32 bits saturates", QStringLiteral("FFFFFFFFF"), SendFormat::Hex,
         SendFrameError::None, Bytes({0xFF})},
        {"leading zeros", QStringLiteral("000000001 0000000000000000000000ab"), SendFormat::Hex,
         SendFrameError::None, Bytes({0x01, 0xAB})},
        {"line breaks around", QStringLiteral("\r\n 01 03\n"), SendFormat::Hex,
         SendFrameError::None, Bytes({0x01, 0x03})},
        {"empty hex", QString(), SendFormat::Hex, SendFrameError::None, QByteArray()},
        {"blanks only", QStringLiteral(" \t\n "), SendFormat::Hex, SendFrameError::None,
         QByteArray()},
        {"comma", QStringLiteral("01,02"), SendFormat::Hex, SendFrameError::InvalidData, {}},
        {"0x prefix", QStringLiteral("0x10"), SendFormat::Hex, SendFrameError::InvalidData, {}},
        {"minus", QStringLiteral("-1"), SendFormat::Hex, SendFrameError::InvalidData, {}},
        {"above code 127",
         QStringLiteral("0\u00e9"),
         SendFormat::Hex,
         SendFrameError::InvalidData,
         {}},
        {"second line", QStringLiteral("01\n02"), SendFormat::Hex, SendFrameError::InvalidData, {}},
        {"inner tab", QStringLiteral("01\t02"), SendFormat::Hex, SendFrameError::InvalidData, {}},
        {"text as typed", QStringLiteral(" AB c "), SendFormat::Text, SendFrameError::None,
         QByteArray(" AB c ")},
        {"text line break", QStringLiteral("A\nB\n"), SendFormat::Text, SendFrameError::None,
         QByteArray("A\r\nB\r\n")},
        {"text Latin-1", QStringLiteral("\u00e9\u00ff"), SendFormat::Text, SendFrameError::None,
         Bytes({0xE9, 0xFF})},
        {"text outside Latin-1",
         QStringLiteral("a\u20ac"),
         SendFormat::Text,
         SendFrameError::InvalidData,
         {}},
        {"empty text", QString(), SendFormat::Text, SendFrameError::None, QByteArray()},
    };
    for (const FrameCase& c : cases) {
        // The full limit is passed, so no case in this table can fail on length.
        const SendFrameResult result = BuildSendFrame(c.input, c.format, kMaxFrameLength);
        EXPECT_EQ(result.error, c.error) << c.name;
        // The frame is checked in every case, so a refused input must also return an empty frame.
        EXPECT_EQ(result.frame.toHex(' '), c.frame.toHex(' ')) << c.name;
    }
}

// Each accepted case fills the limit exactly and each refused case is one byte over it. For
// example, 253 x plus a line break comes to 255 bytes and is accepted, while 254 x plus one comes
// to 256 and is refused. 375 line breaks make 750 bytes.
TEST(BuildSendFrameTest, RefusesMoreBytesThanTheFrameHolds) {
    struct LengthCase {
        QString input;
        SendFormat format;
        std::size_t maxLength;
        bool accepted;
    };
    // This is 255 one-byte tokens; the trailing space is a blank and adds nothing.
    const QString tokens255 = QStringLiteral("7 ").repeated(255);
    const LengthCase cases[] = {
        {tokens255, SendFormat::Hex, kMaxFrameLength, true},
        {tokens255 + QStringLiteral("7"), SendFormat::Hex, kMaxFrameLength, false},
        {QStringLiteral("7 ").repeated(253), SendFormat::Hex, kMaxFrameLengthBeforeCrc, true},
        {QStringLiteral("7 ").repeated(254), SendFormat::Hex, kMaxFrameLengthBeforeCrc, false},
        {QString(255, u'x'), SendFormat::Text, kMaxFrameLength, true},
        {QString(256, u'x'), SendFormat::Text, kMaxFrameLength, false},
        // A line break is two bytes on the line.
        {QString(253, u'x') + QStringLiteral("\n"), SendFormat::Text, kMaxFrameLength, true},
        {QString(254, u'x') + QStringLiteral("\n"), SendFormat::Text, kMaxFrameLength, false},
        {QString(375, u'\n'), SendFormat::Text, kMaxFrameLength, false},
    };
    for (const LengthCase& c : cases) {
        const SendFrameResult result = BuildSendFrame(c.input, c.format, c.maxLength);
        if (c.accepted) {
            EXPECT_EQ(result.error, SendFrameError::None) << c.input.size();
            // Accepted frames sit exactly on the limit, so one byte fewer allowed would turn these
            // cases into refusals.
            EXPECT_EQ(static_cast<std::size_t>(result.frame.size()), c.maxLength);
        } else {
            EXPECT_EQ(result.error, SendFrameError::TooLong) << c.input.size();
            // A frame that is too long is refused whole, not cut down to the limit.
            EXPECT_TRUE(result.frame.isEmpty());
        }
    }
}

// The expected tails are the two check bytes. The six-byte case gives the same tail as the hex
// macro in the macro tests. An empty frame still gets two bytes.
TEST(AppendCrc16Test, AppendsLowByteFirst) {
    struct CrcCase {
        QByteArray frame;
        QByteArray expected;
    };
    const CrcCase cases[] = {
        {QByteArray("123456789"), QByteArray("123456789") + Bytes({0x37, 0x4B})},
        {Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}),
         Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD})},
        {QByteArray(), Bytes({0xFF, 0xFF})},
    };
    for (const CrcCase& c : cases) {
        // Comparing spaced hex dumps shows exactly which byte differs.
        EXPECT_EQ(AppendCrc16(c.frame).toHex(' '), c.expected.toHex(' '));
    }
    // The largest frame that may carry a CRC still fits the 255-byte limit.
    EXPECT_EQ(AppendCrc16(QByteArray(kMaxFrameLengthBeforeCrc, '\x55')).size(),
              static_cast<qsizetype>(kMaxFrameLength));
}

}  // namespace
}  // namespace tracelet
