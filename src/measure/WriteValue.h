#pragma once

#include "ChannelScaling.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tracelet {

// A place in the target's memory to write, and how the user speaks of its value: in a scaled
// channel's engineering units when the place is that channel's word, else as an integer of the
// place's size and signedness.
struct WriteTarget {
    std::uint32_t Address = 0;
    std::uint8_t Size = 2;  // 1, 2 or 4 bytes
    bool Signed = true;
    std::optional<ChannelScaling> Scaling;  // a whole word's, never a bit-field's
};

struct ParsedWrite {
    std::optional<std::uint32_t> Value;  // the low Size bytes are written
    QString Problem;                     // why nothing is written
};

// The typed text as the bytes to write. Integers are decimal or hex after 0x; an engineering
// value goes to the nearest word. A text that does not read, or a value the place cannot hold,
// gives a problem and no value.
ParsedWrite ParseWriteValue(const QString& text, const WriteTarget& target);

// A value of the place (its low Size bytes) in the units the user types.
QString WriteValueText(std::uint32_t value, const WriteTarget& target);

}  // namespace tracelet
