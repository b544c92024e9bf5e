#pragma once

#include "symbols/Variable.h"

#include <QString>

#include <variant>
#include <vector>

namespace tracelet::cli {

struct NameError {
    QString Text;
};

// --addr's entries with every variable name replaced by its address as hex digits. An entry that
// `variables` names is a name, even when it also reads as hex; an entry of hex digits only is
// left for the address check; anything else is an unknown name, told with the closest names.
std::variant<QString, NameError> ResolveAddressNames(const QString& entries,
                                                     const std::vector<Variable>& variables);

}  // namespace tracelet::cli
