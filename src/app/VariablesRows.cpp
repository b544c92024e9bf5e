/*
 * Turns a symbol listing into Variables-view rows with a parallel list of how a channel reads each
 * row, and gives the texts and titles that view shows. A 4-byte integer becomes two rows whose
 * addresses follow the byte order; other variables pass through with a read chosen by kind, size
 * and array count.
 */
#include "VariablesRows.h"

namespace tracelet {

namespace {

constexpr char kLowSuffix[] = ":lo";
constexpr char kHighSuffix[] = ":hi";

// A float or an array summary is never a word, whatever its size; otherwise size 1 gives Byte, 2
// gives Word and any other size NotAWord.
WordRead ReadOf(const Variable& variable) {
    if (variable.Kind == ValueKind::Float || variable.MoreCount > 0) {
        return WordRead::NotAWord;
    }
    switch (variable.Size) {
        case 1:
            return WordRead::Byte;
        case 2:
            return WordRead::Word;
        default:
            return WordRead::NotAWord;
    }
}

}  // namespace

VariableRows BuildVariableRows(const std::vector<Variable>& variables, bool bigEndian) {
    VariableRows rows;
    rows.Rows.reserve(variables.size());
    rows.Reads.reserve(variables.size());
    for (const Variable& variable : variables) {
        // Only a plain 4-byte integer is split; a 4-byte float or array summary goes to the else
        // branch and becomes NotAWord.
        if (variable.Size == 4 && variable.Kind != ValueKind::Float && variable.MoreCount == 0) {
            Variable low = variable;
            low.Name += kLowSuffix;
            // Little-endian keeps the low half at the variable's address and the high half 2 bytes
            // on; big-endian swaps them, so a variable at 0x2000 gets its low row at 0x2002.
            low.Address = variable.Address + (bigEndian ? 2 : 0);
            Variable high = variable;
            high.Name += kHighSuffix;
            high.Address = variable.Address + (bigEndian ? 0 : 2);
            rows.Rows.push_back(std::move(low));
            rows.Reads.push_back(WordRead::LowHalf);
            rows.Rows.push_back(std::move(high));
            rows.Reads.push_back(WordRead::HighHalf);
        } else {
            rows.Rows.push_back(variable);
            rows.Reads.push_back(ReadOf(variable));
        }
    }
    return rows;
}

QString WordReadText(WordRead read, ValueKind kind) {
    switch (read) {
        case WordRead::Word:
            return QStringLiteral("16-bit word");
        case WordRead::Byte:
            return QStringLiteral("byte + next byte");
        case WordRead::LowHalf:
            return QStringLiteral("low 16 bits");
        case WordRead::HighHalf:
            return QStringLiteral("high 16 bits");
        case WordRead::NotAWord:
            break;
    }
    return kind == ValueKind::Float ? QStringLiteral("float: not a 16-bit word")
                                    : QStringLiteral("not a 16-bit word");
}

// Checked in this order: float, then array summary, then the size left over.
QString RefusalText(const Variable& row, WordRead read) {
    if (read != WordRead::NotAWord) {
        return {};
    }
    const QString name = QString::fromStdString(row.Name);
    if (row.Kind == ValueKind::Float) {
        return QStringLiteral(
                   "%1 is a float (%2 bytes). A channel reads one 16-bit word, which "
                   "shows no float's value; pick an integer variable.")
            .arg(name)
            .arg(row.Size);
    }
    if (row.MoreCount > 0) {
        return QStringLiteral(
                   "%1 stands for %2 array elements that are not listed one by one; "
                   "a channel reads one 16-bit word.")
            .arg(name)
            .arg(row.MoreCount);
    }
    return QStringLiteral(
               "%1 is %2 bytes long; a channel reads one 16-bit word. Pick one of "
               "its members or elements.")
        .arg(name)
        .arg(row.Size);
}

std::optional<bool> SignedWord(const Variable& row, WordRead read) {
    // The low half reads as unsigned whatever the kind; the high half keeps the variable's kind,
    // so the top word of a signed 32-bit value is signed.
    if (read == WordRead::LowHalf) {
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

QString FitTitle(const std::string& name, int length) {
    const std::size_t dot = name.rfind('.');
    const QString last =
        QString::fromStdString(dot == std::string::npos ? name : name.substr(dot + 1));
    if (last.size() <= length) {
        return last;
    }
    // The suffix tells elements and halves apart, so it stays whole when it leaves room.
    const qsizetype bracket = last.indexOf(QLatin1Char('['));
    const qsizetype colon = last.indexOf(QLatin1Char(':'));
    // A '[' wins over ':', so "a[3]:lo" keeps "[3]:lo" whole; a suffix starting at position 0 is
    // not treated as one.
    const qsizetype suffixStart = bracket >= 0 ? bracket : colon;
    const QString suffix = suffixStart > 0 ? last.mid(suffixStart) : QString();
    // The stem gets the length less the "~" and the suffix: "samples[999]" at 10 gives 10 - 1 - 5
    // = 4, so "samp~[999]".
    const qsizetype stem = length - 1 - suffix.size();
    if (stem < 2) {
        // With under 2 characters left for the stem, the suffix is dropped and the name cut to
        // length - 1 plus "~".
        return last.left(length - 1) + QLatin1Char('~');
    }
    return last.left(stem) + QLatin1Char('~') + suffix;
}

}  // namespace tracelet
