/*
 * Turns a listing into channel rows, each paired at the same index with a RowRead that says how
 * one 16-bit word yields its value. Bytes and words are read directly, and a bit-field by shift
 * and width inside its aligned word. A 4-byte non-float integer is split into a low-half row and a
 * high-half row. Other rows get NotAWord, and WordReadText, RefusalText and SignedWord describe a
 * row from its Variable and RowRead together.
 */
#include "WordRows.h"

#include <cinttypes>
#include <cstdio>

namespace tracelet {

namespace {

constexpr int kWordBits = 16;

std::string AddressText(std::uint64_t address) {
    char text[24];
    // 8 hex digits up to 32 bits and 16 above: 0x20000010 prints as "20000010".
    std::snprintf(text, sizeof text, address > UINT32_MAX ? "%016" PRIX64 : "%08" PRIX64, address);
    return text;
}

// The aligned word that holds every bit of a bit-field, or NotAWord when the field crosses one.
RowRead BitsOf(const Variable& field, bool bigEndian) {
    RowRead read;
    // Clearing bit 0 aligns down to the word: 0x1003 becomes 0x1002.
    read.WordAddress = field.Address & ~std::uint64_t{1};
    // Where the field starts, counted in the debug info's bit order from the word's first byte.
    const int start = static_cast<int>(field.Address - read.WordAddress) * 8 + field.BitOffset;
    if (start + field.BitSize > kWordBits) {
        return read;
    }
    read.Read = WordRead::Bits;
    read.Width = field.BitSize;
    // A big-endian offset counts from the most significant bit, so the shift from the least
    // significant one is 16 - start - width: start 13 with width 3 shifts by 0 there, and by 13 on
    // little-endian.
    read.Shift = static_cast<std::uint8_t>(bigEndian ? kWordBits - start - field.BitSize : start);
    return read;
}

RowRead ReadOf(const Variable& variable, bool bigEndian) {
    if (variable.BitSize > 0) {
        return BitsOf(variable, bigEndian);
    }
    RowRead read;
    read.WordAddress = variable.Address;
    // Floats, array tails and sizes other than 1 or 2 keep NotAWord.
    if (variable.Kind == ValueKind::Float || variable.MoreCount > 0) {
        return read;
    }
    switch (variable.Size) {
        case 1:
            read.Read = WordRead::Byte;
            break;
        case 2:
            read.Read = WordRead::Word;
            break;
        default:
            break;
    }
    return read;
}

}  // namespace

VariableRows BuildVariableRows(const std::vector<Variable>& variables, bool bigEndian) {
    VariableRows rows;
    rows.Rows.reserve(variables.size());
    rows.Reads.reserve(variables.size());
    for (const Variable& variable : variables) {
        // A little-endian uint32 at 0x100 becomes a low half at 0x100 and a high half at 0x102; on
        // big-endian the two addresses swap. Both rows get a read, which keeps Rows and Reads
        // index-aligned.
        if (variable.Size == 4 && variable.Kind != ValueKind::Float && variable.MoreCount == 0 &&
            variable.BitSize == 0) {
            Variable low = variable;
            low.Name += kLowHalfSuffix;
            low.Address = variable.Address + (bigEndian ? 2 : 0);
            Variable high = variable;
            high.Name += kHighHalfSuffix;
            high.Address = variable.Address + (bigEndian ? 0 : 2);
            rows.Reads.push_back({WordRead::LowHalf, low.Address});
            rows.Reads.push_back({WordRead::HighHalf, high.Address});
            rows.Rows.push_back(std::move(low));
            rows.Rows.push_back(std::move(high));
        } else {
            rows.Rows.push_back(variable);
            rows.Reads.push_back(ReadOf(variable, bigEndian));
        }
    }
    return rows;
}

std::string WordReadText(const Variable& row, const RowRead& read) {
    switch (read.Read) {
        case WordRead::Word:
            return "16-bit word";
        case WordRead::Byte:
            return "byte + next byte";
        case WordRead::LowHalf:
            return "low 16 bits";
        case WordRead::HighHalf:
            return "high 16 bits";
        case WordRead::Bits: {
            // Shift 4 with width 3 reads "bits 4..6"; a width of 1 reads "bit 4".
            const int last = read.Shift + read.Width - 1;
            return (read.Width == 1
                        ? "bit " + std::to_string(last)
                        : "bits " + std::to_string(read.Shift) + ".." + std::to_string(last)) +
                   " of the word at " + AddressText(read.WordAddress);
        }
        case WordRead::NotAWord:
            break;
    }
    // Every NotAWord row ends up here and is named by its cause.
    if (row.BitSize > 0) {
        return "bit-field across two words";
    }
    return row.Kind == ValueKind::Float ? "float: not a 16-bit word" : "not a 16-bit word";
}

std::string RefusalText(const Variable& row, const RowRead& read) {
    if (read.Read != WordRead::NotAWord) {
        // Empty for any row a channel can read.
        return {};
    }
    if (row.BitSize > 0) {
        return row.Name + " is a bit-field of " + std::to_string(row.BitSize) +
               " bits that crosses the boundary of the 16-bit words a channel reads; it cannot "
               "be shown on a channel.";
    }
    if (row.Kind == ValueKind::Float) {
        return row.Name + " is a float (" + std::to_string(row.Size) +
               " bytes). A channel reads one 16-bit word, which shows no float's value; a 4-byte "
               "float goes onto two channels with \"Assign to CH1+CH2\" (its context menu).";
    }
    if (row.MoreCount > 0) {
        return row.Name + " stands for " + std::to_string(row.MoreCount) +
               " array elements that are not listed one by one; a channel reads one 16-bit "
               "word.";
    }
    return row.Name + " is " + std::to_string(row.Size) +
           " bytes long; a channel reads one 16-bit word. Pick one of its members or elements.";
}

std::optional<bool> SignedWord(const Variable& row, const RowRead& read) {
    // The low half never carries the sign, which lives in the high half; the high half and other
    // rows follow the variable's kind.
    if (read.Read == WordRead::LowHalf) {
        return false;
    }
    switch (row.Kind) {
        case ValueKind::SignedInt:
            return true;
        case ValueKind::UnsignedInt:
            return false;
        default:
            return std::nullopt;
    }
}

}  // namespace tracelet
