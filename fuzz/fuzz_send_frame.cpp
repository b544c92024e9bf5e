// The send-frame builder over arbitrary typed text: it must never crash, never exceed the frame
// limit, and what it accepts must mean what it says.
#include "terminal/DisplayText.h"
#include "terminal/SendFrame.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

using namespace tracelet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // First byte: format and limit; the rest is the text as UTF-16, so characters beyond
    // Latin-1 and stray surrogates reach the parser too.
    const SendFormat format = (data[0] & 1) != 0 ? SendFormat::Hex : SendFormat::Text;
    const std::size_t maxLength = (data[0] & 2) != 0 ? kMaxFrameLength : kMaxFrameLengthBeforeCrc;
    // Copied, not converted: data + 1 is not aligned for 16-bit reads, and a conversion would
    // replace stray surrogates.
    const std::size_t length = (size - 1) / 2;
    QString input(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (length > 0) {
        std::memcpy(input.data(), data + 1, length * sizeof(QChar));
    }

    const SendFrameResult result = BuildSendFrame(input, format, maxLength);
    if (result.error != SendFrameError::None) {
        if (!result.frame.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    if (static_cast<std::size_t>(result.frame.size()) > maxLength) {
        std::abort();
    }
    if (format == SendFormat::Hex) {
        // The frame shown in hex reads back as the same frame.
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(result.frame.constData()),
            static_cast<std::size_t>(result.frame.size()));
        const SendFrameResult again = BuildSendFrame(HexDisplayText(bytes), format, maxLength);
        if (again.error != SendFrameError::None || again.frame != result.frame) {
            std::abort();
        }
    } else if (!input.contains(QLatin1Char('\n')) && result.frame != input.toLatin1()) {
        std::abort();
    }
    if (maxLength == kMaxFrameLengthBeforeCrc &&
        AppendCrc16(result.frame).size() != result.frame.size() + 2) {
        std::abort();
    }
    return 0;
}
