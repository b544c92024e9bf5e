/*
 * Builds a macro's bytes, checks whether a macro can be kept, and names its button.
 */
#include "Macro.h"

namespace tracelet {

SendFrameResult MacroFrame(const Macro& macro, LineEnding lineEnding) {
    // The payload is held to the smaller limit whenever a CRC is to be appended after it.
    const std::size_t maxLength = macro.crc ? kMaxFrameLengthBeforeCrc : kMaxFrameLength;
    SendFrameResult result = BuildSendFrame(macro.content, macro.format, maxLength, lineEnding);
    if (result.error == SendFrameError::None && macro.crc) {
        // Only a frame built without error gets its CRC; a failed result comes back with its error
        // and no CRC.
        result.frame = AppendCrc16(result.frame);
    }
    return result;
}

QString MacroProblem(const Macro& macro) {
    if (macro.content.isEmpty()) {
        return QStringLiteral("The macro has nothing to send.");
    }
    // Zero means once per click and always passes; any other value, negative ones included, must
    // lie between 1 and 9000 ms.
    if (macro.periodMs != 0 &&
        (macro.periodMs < Macro::kMinPeriodMs || macro.periodMs > Macro::kMaxPeriodMs)) {
        return QStringLiteral("The period must be %1 to %2 ms.")
            .arg(Macro::kMinPeriodMs)
            .arg(Macro::kMaxPeriodMs);
    }
    // CR LF is the longest line ending: a frame that fits with it fits with any.
    switch (MacroFrame(macro, LineEnding::CrLf).error) {
        case SendFrameError::None:
            break;
        case SendFrameError::InvalidData:
            return macro.format == SendFormat::Hex
                       ? QStringLiteral(
                             "Hexadecimal frames hold only the digits 0-9, A-F and "
                             "spaces.")
                       : QStringLiteral("Text frames hold only characters of Latin-1.");
        case SendFrameError::TooLong:
            // The limit quoted is the one the frame was checked against, the smaller one when a
            // CRC is asked for.
            return FrameTooLongText(macro.crc ? kMaxFrameLengthBeforeCrc : kMaxFrameLength);
    }
    return {};
}

QString MacroCaption(const Macro& macro, std::size_t index) {
    // An unnamed macro at index 0 gives "M1": captions count from 1.
    return macro.name.isEmpty() ? QStringLiteral("M%1").arg(index + 1) : macro.name;
}

}  // namespace tracelet
