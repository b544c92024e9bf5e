#pragma once

#include "acquisition/LinkProtocol.h"
#include "acquisition/TargetFrames.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace tracelet::testing {

// The target's side of the line, byte by byte, for tests that play the target on a pty.

inline QByteArray SampleFrameBytes(LinkMode mode, const std::array<std::int16_t, 4>& samples) {
    std::uint8_t bytes[10];
    for (int c = 0; c < 4; ++c) {
        bytes[2 * c] = static_cast<std::uint8_t>(samples[c] & 0xFF);
        bytes[2 * c + 1] = static_cast<std::uint8_t>((samples[c] >> 8) & 0xFF);
    }
    const std::size_t length = WriteTrailer(bytes, 8, mode);
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
}

// A reply: the marker, the code and up to six argument bytes, closed by the complement trailer.
inline QByteArray ReplyBytes(LinkMode mode, ReplyCode code,
                             std::initializer_list<std::uint8_t> arguments = {}) {
    std::uint8_t bytes[10] = {kReplyMarker, static_cast<std::uint8_t>(code)};
    std::size_t at = 2;
    for (const std::uint8_t argument : arguments) {
        bytes[at++] = argument;
    }
    const std::size_t length = WriteTrailer(bytes, 8, mode, true);
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
}

inline QByteArray CommandBytes(const CommandFrame& frame) {
    return QByteArray(reinterpret_cast<const char*>(frame.bytes.data()),
                      static_cast<qsizetype>(frame.size));
}

}  // namespace tracelet::testing
