/*
 * Turns a comma-separated list of channel entries, each a variable name or a hex address, into the
 * address list a capture uses, with a note for each named channel read in an unusual way. Names
 * are looked up in the variables and their word-read rows; a 4-byte variable without a row of its
 * own falls back to its low-half row. A name resolves only when its rows agree on one read, that
 * read lies below 4 GiB, and the variable shows a value in a word or is an aggregate. The first
 * entry that fails ends the whole list with a NameError that starts with its channel number.
 */
#include "AddressNames.h"

#include "TerminalText.h"

#include "acquisition/ChannelAddress.h"
#include "symbols/VariableLookup.h"

#include <set>
#include <tuple>

namespace tracelet::cli {

namespace {

// The most close names offered when an entry matches nothing.
constexpr std::size_t kSuggestions = 5;

// Accepts decimal digits and A to F in either case; an empty entry passes too, as nothing in it is
// refused.
bool AllHexDigits(const QString& text) {
    for (const QChar c : text) {
        if (!c.isDigit() && !(c.toUpper() >= u'A' && c.toUpper() <= u'F')) {
            return false;
        }
    }
    return true;
}

// Names come from the ELF file, so they are escaped before they go into terminal text.
QString Shown(const std::string& text) {
    return EscapeForTerminal(QString::fromStdString(text));
}

// The rows of that name; a 4-byte variable named whole gives its low half's row.
std::vector<std::size_t> RowsNamed(const std::vector<Variable>& variables, const VariableRows& rows,
                                   const std::string& name, bool* wholeOfTwoHalves) {
    // The exact name comes first. Only when no row has it but a variable does, the row named with
    // kLowHalfSuffix is tried, and the flag records that fallback.
    std::vector<std::size_t> found = FindVariables(rows.Rows, name);
    *wholeOfTwoHalves = false;
    if (found.empty() && !FindVariables(variables, name).empty()) {
        found = FindVariables(rows.Rows, name + kLowHalfSuffix);
        *wholeOfTwoHalves = !found.empty();
    }
    return found;
}

}  // namespace

std::variant<ResolvedNames, NameError> ResolveAddressNames(const QString& entries,
                                                           const std::vector<Variable>& variables,
                                                           const VariableRows& rows) {
    ResolvedNames resolved;
    QStringList addresses;
    // Channels count from 1 in the order given: the third entry's messages begin "CH3: ".
    const QStringList parts = entries.split(u',');
    for (qsizetype c = 0; c < parts.size(); ++c) {
        const QString entry = parts[c].trimmed();
        const std::string name = entry.toStdString();
        bool wholeOfTwoHalves = false;
        const std::vector<std::size_t> found = RowsNamed(variables, rows, name, &wholeOfTwoHalves);
        // Two statics of one name are one only when they are read alike.
        std::set<std::tuple<std::uint64_t, int, int>> reads;
        for (const std::size_t index : found) {
            const RowRead& read = rows.Reads[index];
            reads.insert({read.WordAddress, read.Shift, read.Width});
        }
        const QString channel = QStringLiteral("CH%1: ").arg(c + 1);
        // Rows that share word address, shift and width count as one, so only truly different
        // reads make a name ambiguous.
        if (reads.size() > 1) {
            return NameError{channel + QStringLiteral("'%1' names %2 variables; give the address")
                                           .arg(Shown(name))
                                           .arg(reads.size())};
        }
        if (reads.size() == 1) {
            // Every found row shares the one read, so the first stands for all.
            const Variable& row = rows.Rows[found.front()];
            const RowRead& read = rows.Reads[found.front()];
            // A struct or an array reads its first word, as its address always gave; what
            // shows no value in a word (a float, a bit-field across words) is refused.
            const bool aggregate = read.Read == WordRead::NotAWord &&
                                   row.Kind == ValueKind::Other && row.BitSize == 0 &&
                                   row.MoreCount == 0 && row.Size > 2;
            // An empty refusal means the row reads as a word; an aggregate's refusal is ignored,
            // and its first word is read.
            if (const std::string refusal = RefusalText(row, read);
                !refusal.empty() && !aggregate) {
                return NameError{channel + Shown(refusal)};
            }
            // The address is shown in hex, e.g. 0x100000000 as 100000000.
            if (read.WordAddress > UINT32_MAX) {
                return NameError{channel + QStringLiteral("'%1' is at %2, past 32-bit addresses")
                                               .arg(Shown(name))
                                               .arg(read.WordAddress, 0, 16)};
            }
            addresses.append(FormatAddress(static_cast<std::uint32_t>(read.WordAddress)));
            // At most one note per channel, chosen in this order: low half, bit read, aggregate,
            // byte read.
            if (wholeOfTwoHalves) {
                resolved.Notes.append(channel + QStringLiteral("%1 is 4 bytes; the channel reads "
                                                               "its low 16 bits (%2), %1:hi "
                                                               "names the high 16 bits")
                                                    .arg(Shown(name), Shown(row.Name)));
            } else if (read.Read == WordRead::Bits) {
                resolved.Notes.append(channel +
                                      QStringLiteral("%1 is %2; the capture keeps the whole word")
                                          .arg(Shown(name), Shown(WordReadText(row, read))));
            } else if (aggregate) {
                resolved.Notes.append(channel + QStringLiteral("%1 is %2 bytes; the channel reads "
                                                               "the 16-bit word at its start")
                                                    .arg(Shown(name))
                                                    .arg(row.Size));
            } else if (read.Read == WordRead::Byte) {
                resolved.Notes.append(
                    channel +
                    QStringLiteral("%1 is read together with the byte after it").arg(Shown(name)));
            }
        } else if (AllHexDigits(entry)) {
            addresses.append(entry);
        } else {
            QStringList closest;
            for (const std::string& suggestion : ClosestNames(variables, name, kSuggestions)) {
                closest.append(Shown(suggestion));
            }
            // The closest names follow only when there are any; otherwise the message ends after
            // the file.
            return NameError{channel +
                             QStringLiteral("no variable '%1' in the ELF file%2")
                                 .arg(Shown(name), closest.isEmpty()
                                                       ? QString()
                                                       : "; closest: " + closest.join(u", "))};
        }
    }
    // Addresses stay in channel order, joined by commas as the input was.
    resolved.Entries = addresses.join(u',');
    return resolved;
}

}  // namespace tracelet::cli
