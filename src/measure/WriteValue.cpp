/*
 * Converts between the text a user types for a memory write and the raw value sent to the target,
 * in both directions. An unscaled place takes a decimal or 0x-hex integer, checked against the
 * range its size and signedness allow. A scaled place takes an engineering value, rounded to the
 * nearest word and checked against the word's reading range. Results keep only the low Size bytes,
 * and a failure returns a readable problem instead of a value.
 */
#include "WriteValue.h"

#include <cmath>
#include <limits>

namespace tracelet {

namespace {

constexpr int kBitsPerByte = 8;

std::int64_t Lowest(const WriteTarget& target) {
    // For a signed 2-byte place this is -(1 << 15) = -32768; unsigned places start at 0.
    return target.Signed ? -(std::int64_t{1} << (kBitsPerByte * target.Size - 1)) : 0;
}

std::int64_t Highest(const WriteTarget& target) {
    // A signed 1-byte place gives 7 bits, so 127; an unsigned 4-byte place gives 32 bits, so
    // 4294967295, which fits because the shift is done in 64 bits.
    const int bits = kBitsPerByte * target.Size - (target.Signed ? 1 : 0);
    return (std::int64_t{1} << bits) - 1;
}

std::uint32_t LowBytes(std::int64_t value, std::uint8_t size) {
    const std::uint64_t mask = (std::uint64_t{1} << (kBitsPerByte * size)) - 1;
    // Negative values keep their two's-complement low bytes: -1 with Size 2 gives 0xFFFF.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & mask);
}

std::optional<std::int64_t> ParseInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    std::int64_t value = 0;
    if (trimmed.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        const qulonglong hex = trimmed.mid(2).toULongLong(&ok, 16);
        // Hex above the int64 maximum counts as unparsable, so the cast below never wraps to a
        // negative number.
        ok = ok && hex <= static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max());
        value = static_cast<std::int64_t>(hex);
    } else {
        value = trimmed.toLongLong(&ok, 10);
    }
    return ok ? std::optional(value) : std::nullopt;
}

ParsedWrite ParseScaled(const QString& text, const WriteTarget& target,
                        const ChannelScaling& scaling) {
    const std::optional<double> value = ParseDecimal(text);
    if (!value) {
        return {std::nullopt, QStringLiteral("\"%1\" is not a number").arg(text.trimmed())};
    }
    const WordReading reading = scaling.Reading();
    // The value is turned into word units and rounded to the nearest word. The negated check below
    // also rejects a NaN result, because both comparisons fail.
    const double word = std::round(scaling.PlottedWord(*value));
    if (!(word >= reading.Lowest() && word <= reading.Highest())) {
        // The message states the range in engineering units, ordered low to high whichever end is
        // larger.
        const auto ends = scaling.EndValues();
        return {std::nullopt,
                QStringLiteral("%1 does not fit in the word at %2: it holds %3 to %4")
                    .arg(scaling.Text(*value), QString::number(target.Address, 16).toUpper(),
                         scaling.Text(std::min(ends[0], ends[1])),
                         scaling.Text(std::max(ends[0], ends[1])))};
    }
    return {LowBytes(static_cast<std::int64_t>(word), target.Size), {}};
}

}  // namespace

ParsedWrite ParseWriteValue(const QString& text, const WriteTarget& target) {
    if (target.Scaling) {
        return ParseScaled(text, target, *target.Scaling);
    }
    const std::optional<std::int64_t> value = ParseInteger(text);
    if (!value) {
        return {std::nullopt,
                QStringLiteral("\"%1\" is not a whole number (decimal, or hex after 0x)")
                    .arg(text.trimmed())};
    }
    if (*value < Lowest(target) || *value > Highest(target)) {
        return {std::nullopt,
                QStringLiteral("%1 does not fit in %2 %3 bytes: they hold %4 to %5")
                    .arg(*value)
                    .arg(target.Signed ? QStringLiteral("signed") : QStringLiteral("unsigned"))
                    .arg(target.Size)
                    .arg(Lowest(target))
                    .arg(Highest(target))};
    }
    return {LowBytes(*value, target.Size), {}};
}

QString WriteValueText(std::uint32_t value, const WriteTarget& target) {
    if (target.Scaling) {
        // A scaled place is read as one 16-bit word: the low 16 bits are kept and reinterpreted as
        // signed before scaling.
        return target.Scaling->ReadoutText(
            target.Scaling->Value(static_cast<std::int16_t>(static_cast<std::uint16_t>(value))));
    }
    const std::uint32_t low = LowBytes(value, target.Size);
    const std::int64_t signBit = std::int64_t{1} << (kBitsPerByte * target.Size - 1);
    const auto whole = static_cast<std::int64_t>(low);
    // The sign is extended by hand: for a signed 1-byte place, low 0xF0 = 240 is at least the sign
    // bit 128, so it shows as 240 - 256 = -16.
    return QString::number(target.Signed && whole >= signBit ? whole - 2 * signBit : whole);
}

}  // namespace tracelet
