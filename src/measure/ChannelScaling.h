#pragma once

#include "acquisition/ChannelConfig.h"
#include "acquisition/WordReading.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tracelet {

// How a channel's 16-bit word becomes an engineering value: read as signed or unsigned, with
// FractionBits binary fraction bits (Q15 is signed with 15, Q8.8 signed with 8), then
// value * Gain + Offset in Unit. The default reads the word as the signed integer it is, which is
// what a channel shows when the user never touched its scaling.
struct ChannelScaling {
    static constexpr int kMaxFractionBits = 16;
    static constexpr int kWordBits = 16;

    bool Signed = true;
    int FractionBits = 0;  // 0..kMaxFractionBits
    double Gain = 1.0;
    double Offset = 0.0;
    QString Unit;
    // A bit-field in the word: the value is bits BitShift..BitShift+BitWidth-1 of the word (as
    // the target's byte order reads it), sign-extended when Signed. The whole word by default.
    int BitShift = 0;
    int BitWidth = 16;  // kWordBits; GCC 12 crashes on the constant here in some generic lambdas

    bool operator==(const ChannelScaling&) const = default;

    // True when the engineering value is the signed word itself.
    bool IsIdentity() const;
    // The word (or its bit-field) as the integer its signedness makes it (-32768..32767 or
    // 0..65535 for a whole word).
    std::int32_t WordValue(std::int16_t word) const { return Reading().Value(word); }
    WordReading Reading() const { return {Signed, BitShift, BitWidth}; }
    bool IsBitField() const { return BitWidth < kWordBits; }
    // The engineering values of the smallest and the largest integer the reading gives.
    std::array<double, 2> EndValues() const {
        const WordReading reading = Reading();
        return {Slope() * reading.Lowest() + Offset, Slope() * reading.Highest() + Offset};
    }
    // Engineering value = Slope() * WordValue + Offset.
    double Slope() const;
    double Value(std::int16_t word) const { return Slope() * WordValue(word) + Offset; }
    // Where an engineering value lies on the plot, whose Y axes hold the words as the channel
    // reads them (WordValue): the word that reads as it, not rounded.
    double PlottedWord(double value) const { return (value - Offset) / Slope(); }
    // An engineering value as text with its unit: six significant digits, "1.5 V".
    QString Text(double value) const;
    // A value as a readout shows it: with the decimals that one step of the word needs, so that
    // the text is short and claims no digit the word does not hold (Q15 times 3.3 V: "-0.7178 V";
    // a whole-number reading: "40000"). Six significant digits where that would run long.
    QString ReadoutText(double value) const;
    // True when the fraction bits and the bit-field lie within the word and gain and offset are
    // finite; a gain of 0 would show every word as the offset, so it is refused too.
    bool IsValid() const;
};

using ChannelScalings = std::array<ChannelScaling, kChannelCount>;

// An engineering value as text with its unit: six significant digits, "1.5 V".
QString ValueText(double value, const QString& unit);

// A number as a user types it into a scaling or period box: C notation ("0.001", "-2.5e3"),
// blanks around it allowed; nothing for any other text, infinities and NaN.
std::optional<double> ParseDecimal(const QString& text);

// The word formats a user picks from by name; Custom keeps the fraction bits as set.
enum class WordFormat { Signed16, Unsigned16, Q15, Q8_8, Custom };

WordFormat FormatOf(const ChannelScaling& scaling);
// Sets the signedness and fraction bits of a named format; Custom changes nothing.
void ApplyFormat(WordFormat format, ChannelScaling& scaling);
QString FormatName(WordFormat format);

}  // namespace tracelet
