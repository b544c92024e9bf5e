#pragma once

#include "symbols/Variable.h"
#include "symbols/WordRows.h"

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace tracelet::cli {

struct NameError {
    QString Text;
};

struct ResolvedNames {
    QString Entries;    // --addr's entries with every name replaced by its word's address
    QStringList Notes;  // what a channel reads where that is not simply the named variable
};

// --addr's entries with every variable name replaced by the address of the word a channel
// reads for it, by the rules of the Variables view: `rows` are its rows (BuildVariableRows of
// `variables`), so "position:hi" and a bit-field name what they name there, and a float is
// refused as there. A 4-byte variable named whole reads its low half, a struct or an array its
// first word, and a note says so. An entry that names a row is a name, even when it also reads
// as hex; an entry of hex digits only is left for the address check; anything else is an
// unknown name, told with the closest names.
std::variant<ResolvedNames, NameError> ResolveAddressNames(const QString& entries,
                                                           const std::vector<Variable>& variables,
                                                           const VariableRows& rows);

}  // namespace tracelet::cli
