#pragma once

#include "Variable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tracelet {

// The rows of a 4-byte variable's halves are named "<name>:lo" and "<name>:hi".
inline constexpr char kLowHalfSuffix[] = ":lo";
inline constexpr char kHighHalfSuffix[] = ":hi";

// How a channel, which reads one 16-bit word at an address, sees a listed variable.
enum class WordRead {
    Word,      // two bytes: the variable itself
    Byte,      // one byte: the word read takes the next byte along
    LowHalf,   // a row for the low 16 bits of a 4-byte variable
    HighHalf,  // a row for its high 16 bits
    Bits,      // a bit-field: some bits of the aligned word that holds it
    NotAWord,  // a float, a size no single word covers, a bit-field across two words
};

// How a channel reads one row: the word's address and, for a bit-field, which of its bits.
struct RowRead {
    WordRead Read = WordRead::NotAWord;
    std::uint64_t WordAddress = 0;
    std::uint8_t Shift = 0;   // the field's lowest bit in the word as the target's order reads it
    std::uint8_t Width = 16;  // the field's bits
};

// The rows a channel can be given, shared by the Variables view and the command line: the
// listing with each 4-byte variable split into its two halves ("position:lo", "position:hi", at
// the addresses the target's byte order puts them). Rows are Variables, so the name filter and
// lookup work on them as on the listing.
struct VariableRows {
    std::vector<Variable> Rows;
    std::vector<RowRead> Reads;  // one per row
};

VariableRows BuildVariableRows(const std::vector<Variable>& variables, bool bigEndian);

// What the "Reads" column says about a row ("16-bit word", "bits 3..7 of the word at 0040406E").
std::string WordReadText(const Variable& row, const RowRead& read);

// The reason a row cannot be given to a channel, for a message; empty when it can.
std::string RefusalText(const Variable& row, const RowRead& read);

// Whether the channel should read the value as signed: the variable's own kind, except the low
// half of a wider value, whose 16 bits carry no sign; nothing when the kind is unknown.
std::optional<bool> SignedWord(const Variable& row, const RowRead& read);

}  // namespace tracelet
