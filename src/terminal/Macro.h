#pragma once

#include "LineEnding.h"
#include "SendFrame.h"

#include <QString>

#include <array>
#include <cstddef>

namespace tracelet {

// A frame kept under a button: typed like the send box's input (hexadecimal or text), with an
// optional CRC16, sent once per click or, with a period, repeatedly until clicked again.
struct Macro {
    static constexpr int kMinPeriodMs = 1;
    static constexpr int kMaxPeriodMs = 9000;

    QString name;
    QString content;
    SendFormat format = SendFormat::Hex;
    bool crc = false;
    int periodMs = 0;  // 0: once per click

    bool IsDefined() const { return !content.isEmpty(); }
    bool IsPeriodic() const { return periodMs > 0; }

    bool operator==(const Macro&) const = default;
};

inline constexpr std::size_t kMacroCount = 8;
using MacroSet = std::array<Macro, kMacroCount>;

// The bytes the macro sends with the given line ending (CRC appended when asked for).
SendFrameResult MacroFrame(const Macro& macro, LineEnding lineEnding);

// Why the macro cannot be kept (nothing to send, a character the format cannot express, too
// many bytes for a frame with any line ending, a period out of range), or an empty text.
QString MacroProblem(const Macro& macro);

// The button's caption: the name, else "M<n>" for the index counted from 0.
QString MacroCaption(const Macro& macro, std::size_t index);

}  // namespace tracelet
