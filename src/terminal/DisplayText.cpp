/*
 * Turns received bytes into display text, either as spaced uppercase hexadecimal or as Latin-1
 * characters with every line end reduced to a single '\n'.
 */
#include "DisplayText.h"

namespace tracelet {

QString HexDisplayText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() * 3));
    for (std::uint8_t byte : bytes) {
        // The high nibble picks the first digit and the low nibble the second: 0xA5 gives "A5 ".
        text.append(QLatin1Char(kDigits[byte >> 4]));
        text.append(QLatin1Char(kDigits[byte & 0x0F]));
        text.append(QLatin1Char(' '));
    }
    return text;
}

QString TextDisplayText(std::span<const std::uint8_t> bytes, bool& crPending) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::uint8_t byte : bytes) {
        if (byte == 0) {
            break;
        }
        // Tested before crPending is overwritten, so for "\r\n" the CR appends the '\n' and the LF
        // is skipped.
        const bool lineFeedAfterCr = byte == '\n' && crPending;
        crPending = byte == '\r';
        if (lineFeedAfterCr) {
            continue;
        }
        text.append(byte == '\r' ? QLatin1Char('\n') : QLatin1Char(static_cast<char>(byte)));
    }
    return text;
}

}  // namespace tracelet
