#pragma once

#include "symbols/Variable.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tracelet {

// How a channel, which reads one 16-bit word at an address, sees a listed variable.
enum class WordRead {
    Word,      // two bytes: the variable itself
    Byte,      // one byte: the word read takes the next byte along
    LowHalf,   // a row for the low 16 bits of a 4-byte variable
    HighHalf,  // a row for its high 16 bits
    NotAWord,  // a float, or a size no single word covers: listed, not assignable
};

// The rows of the Variables view: the listing with each 4-byte variable split into its two
// halves ("position:lo", "position:hi", at the addresses the target's byte order puts them).
// Rows are Variables, so the name filter and lookup work on them as on the listing.
struct VariableRows {
    std::vector<Variable> Rows;
    std::vector<WordRead> Reads;  // one per row
};

VariableRows BuildVariableRows(const std::vector<Variable>& variables, bool bigEndian);

// What the "Reads" column says about a row.
QString WordReadText(WordRead read, ValueKind kind);

// The reason a row cannot be given to a channel, for a message; empty when it can.
QString RefusalText(const Variable& row, WordRead read);

// Whether the channel should read the word as signed: the variable's own kind, except the low
// half of a wider value, whose 16 bits carry no sign; nothing when the kind is unknown.
std::optional<bool> SignedWord(const Variable& row, WordRead read);

// A channel title of at most `length` characters from a variable's name: its last part
// ("current" for "motors[2].current"); when that is too long, its start and its index or half
// suffix joined by "~" ("samp~[999]"), or else its start ("temperatu~").
QString FitTitle(const std::string& name, int length);

}  // namespace tracelet
