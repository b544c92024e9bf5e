/*
 * Builds the text one received block adds to the display: a line break when the block must start a
 * line and the display is not at one, then the time stamp, then the bytes in the chosen format.
 */
#include "ReceivedBlockText.h"

#include "DisplayText.h"
#include "HexDump.h"
#include "HostTime.h"

namespace tracelet {

QString ReceivedBlockText(std::span<const std::uint8_t> block, const ReceiveView& view,
                          bool& crPending, const QTime& now, bool atLineStart) {
    QString text;
    if ((view.timestamps || view.format == ReceiveView::Format::Dump) && !atLineStart) {
        text += QLatin1Char('\n');
    }
    if (view.timestamps) {
        text += QLatin1Char('[') + HostTimeText(now) + QStringLiteral("] ");
    }
    switch (view.format) {
        case ReceiveView::Format::Hex:
            // Formats other than Text clear a pending carriage return, so it cannot affect a later
            // Text block.
            crPending = false;
            text += HexDisplayText(block);
            break;
        case ReceiveView::Format::Text:
            text += TextDisplayText(block, crPending);
            break;
        case ReceiveView::Format::Dump:
            crPending = false;
            if (view.timestamps) {
                text += QStringLiteral("%1 bytes\n").arg(block.size());
            }
            text += HexDumpText(block);
            break;
    }
    return text;
}

}  // namespace tracelet
