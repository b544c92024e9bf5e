#pragma once

#include <QString>
#include <QTime>

#include <cstdint>
#include <span>

namespace tracelet {

// How the display shows received blocks. The defaults are the plain hexadecimal display.
struct ReceiveView {
    enum class Format { Hex, Text, Dump };
    Format format = Format::Hex;
    // Each block on a new line, starting with the host time.
    bool timestamps = false;
};

// The text one received block adds to the display. Hex and Text are HexDisplayText and
// TextDisplayText (crPending as there); without timestamps they continue the display's last
// line. A dump, and any block with timestamps, starts on a new line: `atLineStart` says whether
// the display is empty or ends in a line break. With timestamps a block begins "[hh:mm:ss.zzz] ";
// a dump puts the time and the byte count on a line of its own above its lines.
QString ReceivedBlockText(std::span<const std::uint8_t> block, const ReceiveView& view,
                          bool& crPending, const QTime& now, bool atLineStart);

}  // namespace tracelet
