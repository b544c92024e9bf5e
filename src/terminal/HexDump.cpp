/*
 * Formats a block as a hex dump, one 16-byte line at a time, with an offset column whose width
 * grows with the block size so every offset in it fits.
 */
#include "HexDump.h"

#include <algorithm>

namespace tracelet {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

void AppendHex(QString& text, std::size_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        text.append(QLatin1Char(kDigits[(value >> shift) & 0x0F]));
    }
}

// Adds a digit while size exceeds 16^digits, up to 16 digits: 0x10000 bytes keep four digits,
// since the last offset is 0xFFF0, but 0x10001 bytes get five.
int OffsetDigits(std::size_t size) {
    int digits = 4;
    while (digits < 16 && size > (std::size_t{1} << (digits * 4))) {
        ++digits;
    }
    return digits;
}

}  // namespace

QString HexDumpText(std::span<const std::uint8_t> bytes) {
    const int offsetDigits = OffsetDigits(bytes.size());
    QString text;
    for (std::size_t start = 0; start < bytes.size(); start += kHexDumpBytesPerLine) {
        const std::span<const std::uint8_t> line =
            bytes.subspan(start, std::min<std::size_t>(kHexDumpBytesPerLine, bytes.size() - start));
        AppendHex(text, start, offsetDigits);
        text.append(QLatin1String("  "));
        // Always 16 columns, so a short last line gets two spaces for each missing byte and its
        // character column stays aligned.
        for (int i = 0; i < kHexDumpBytesPerLine; ++i) {
            if (i > 0) {
                // Two spaces before the ninth byte make the wider gap in the middle.
                text.append(QLatin1String(i == 8 ? "  " : " "));
            }
            if (static_cast<std::size_t>(i) < line.size()) {
                AppendHex(text, line[static_cast<std::size_t>(i)], 2);
            } else {
                text.append(QLatin1String("  "));
            }
        }
        text.append(QLatin1String("  |"));
        for (std::uint8_t byte : line) {
            // Only 0x20 to 0x7E are shown as themselves; control bytes and bytes from 0x7F up
            // print as '.'.
            text.append(QLatin1Char(byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.'));
        }
        text.append(QLatin1String("|\n"));
    }
    return text;
}

}  // namespace tracelet
