/*
 * Turns the send box's text into frame bytes, read as hexadecimal or as Latin-1 text, refusing
 * invalid characters and frames longer than the given bound. BuildSendFrame only picks the parser;
 * FrameTooLongText and AppendCrc16 serve the steps after it.
 */
#include "SendFrame.h"

#include "common/HexDigit.h"

#include "acquisition/LinkProtocol.h"

#include <QStringList>

#include <cstdint>

namespace tracelet {

namespace {

constexpr std::uint64_t kTokenValueLimit = 0x7FFFFFFF;

bool IsBlank(QChar c) {
    // Codes 0..32 are all blanks: control characters as well as the space.
    return c.unicode() <= 32;
}

QStringView TrimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

// The low byte of a token whose value saturates at 7FFFFFFF; digits were checked before.
std::uint8_t TokenByte(QStringView token) {
    std::uint64_t value = 0;
    for (QChar c : token) {
        // Saturating inside the loop keeps the value from overflowing however many digits follow:
        // "1FF" gives 1FF, low byte FF, and twelve Fs stop at 7FFFFFFF, low byte FF.
        value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(c.unicode()));
        if (value > kTokenValueLimit) {
            value = kTokenValueLimit;
        }
    }
    return static_cast<std::uint8_t>(value & 0xFF);
}

SendFrameResult HexFrame(QStringView input, std::size_t maxLength) {
    const QStringView text = TrimBlanks(input);
    for (QChar c : text) {
        // Only a space separates tokens inside the text; a tab there is refused like any other
        // non-digit.
        if (c != u' ' && HexDigitValue(c.unicode()) < 0) {
            return {SendFrameError::InvalidData, {}};
        }
    }
    QByteArray frame;
    for (QStringView token : text.split(u' ', Qt::SkipEmptyParts)) {
        // Checked before each append, so only a token past the maxLength-th is refused: with
        // maxLength 253, the 254th token fails.
        if (static_cast<std::size_t>(frame.size()) == maxLength) {
            return {SendFrameError::TooLong, {}};
        }
        frame.append(static_cast<char>(TokenByte(token)));
    }
    return {SendFrameError::None, frame};
}

SendFrameResult TextFrame(QStringView input, std::size_t maxLength, LineEnding lineEnding) {
    const QByteArray lineBreak = LineEndingBytes(lineEnding);
    QByteArray frame;
    for (QChar c : input) {
        // Characters above Latin-1 have no single byte and are refused.
        if (c.unicode() > 0xFF) {
            return {SendFrameError::InvalidData, {}};
        }
        if (c == u'\n') {
            frame.append(lineBreak);
        } else {
            frame.append(static_cast<char>(c.unicode()));
        }
    }
    // Checked once the line breaks have grown: with CRLF each '\n' adds two bytes to the count.
    if (static_cast<std::size_t>(frame.size()) > maxLength) {
        return {SendFrameError::TooLong, {}};
    }
    return {SendFrameError::None, frame};
}

}  // namespace

SendFrameResult BuildSendFrame(const QString& input, SendFormat format, std::size_t maxLength,
                               LineEnding lineEnding) {
    return format == SendFormat::Hex ? HexFrame(input, maxLength)
                                     : TextFrame(input, maxLength, lineEnding);
}

QString FrameTooLongText(std::size_t maxLength) {
    // Only the full 255-byte bound gets the plain wording; any other bound is described as the
    // room before a CRC16.
    return maxLength == kMaxFrameLength
               ? QStringLiteral("Too much data! A frame holds at most %1 bytes.").arg(maxLength)
               : QStringLiteral("Too much data! A frame holds at most %1 bytes before its CRC16.")
                     .arg(maxLength);
}

QByteArray AppendCrc16(const QByteArray& frame) {
    const std::uint16_t crc = CRC_CHECK(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                        static_cast<std::uint8_t>(frame.size()));
    QByteArray result = frame;
    result.append(static_cast<char>(crc & 0xFF));
    result.append(static_cast<char>(crc >> 8));
    return result;
}

}  // namespace tracelet
