#pragma once

#include "LineEnding.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace tracelet {

// A frame's length is held in 8 bits: 255 bytes at most, so 253 before a CRC16 is appended.
inline constexpr std::size_t kMaxFrameLength = 255;
inline constexpr std::size_t kCrc16Length = 2;
inline constexpr std::size_t kMaxFrameLengthBeforeCrc = kMaxFrameLength - kCrc16Length;

enum class SendFormat { Hex, Text };

enum class SendFrameError {
    None,
    InvalidData,  // a character the chosen format cannot express
    TooLong,      // more bytes than maxLength
};

struct SendFrameResult {
    SendFrameError error = SendFrameError::None;
    QByteArray frame;  // empty unless error is None
};

// Turns what the user typed into the bytes of one frame.
// Hex: blanks (codes 0..32) around the text are dropped; inside it only hexadecimal digits and
// spaces may appear. Each space-separated token is a number of any length, read with values
// above 7FFFFFFF taken as 7FFFFFFF; its low byte is the frame byte ("123" gives 23).
// Text: every character is one Latin-1 byte, exactly as typed; a line break ('\n') is the bytes
// of lineEnding (0D 0A unless the user chose otherwise).
// An input yielding more than maxLength bytes is refused as a whole, never cut.
SendFrameResult BuildSendFrame(const QString& input, SendFormat format, std::size_t maxLength,
                               LineEnding lineEnding = LineEnding::CrLf);

// Why an input yielding more than maxLength bytes was refused: "Too much data! A frame holds at
// most 255 bytes." (or "... 253 bytes before its CRC16.").
QString FrameTooLongText(std::size_t maxLength);

// The frame followed by its CRC16 (CRC-16/MODBUS), low byte first. The frame holds at most
// kMaxFrameLengthBeforeCrc bytes.
QByteArray AppendCrc16(const QByteArray& frame);

}  // namespace tracelet
