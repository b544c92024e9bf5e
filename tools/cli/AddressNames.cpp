#include "AddressNames.h"

#include "TerminalText.h"

#include "acquisition/ChannelAddress.h"
#include "symbols/VariableLookup.h"

#include <QStringList>

#include <set>

namespace tracelet::cli {

namespace {

constexpr std::size_t kSuggestions = 5;

bool AllHexDigits(const QString& text) {
    for (const QChar c : text) {
        if (!c.isDigit() && !(c.toUpper() >= u'A' && c.toUpper() <= u'F')) {
            return false;
        }
    }
    return true;
}

QString Shown(const std::string& text) {
    return EscapeForTerminal(QString::fromStdString(text));
}

}  // namespace

std::variant<QString, NameError> ResolveAddressNames(const QString& entries,
                                                     const std::vector<Variable>& variables) {
    QStringList resolved;
    const QStringList parts = entries.split(u',');
    for (qsizetype c = 0; c < parts.size(); ++c) {
        const QString entry = parts[c].trimmed();
        const std::string name = entry.toStdString();
        const std::vector<std::size_t> found = FindVariables(variables, name);
        std::set<std::uint64_t> addresses;
        for (const std::size_t index : found) {
            addresses.insert(variables[index].Address);
        }
        const QString channel = QStringLiteral("CH%1: ").arg(c + 1);
        if (addresses.size() > 1) {
            return NameError{channel + QStringLiteral("'%1' names %2 variables; give the address")
                                           .arg(Shown(name))
                                           .arg(addresses.size())};
        }
        if (addresses.size() == 1) {
            const std::uint64_t address = *addresses.begin();
            if (address > UINT32_MAX) {
                return NameError{channel + QStringLiteral("'%1' is at %2, past 32-bit addresses")
                                               .arg(Shown(name))
                                               .arg(address, 0, 16)};
            }
            resolved.append(FormatAddress(static_cast<std::uint32_t>(address)));
        } else if (AllHexDigits(entry)) {
            resolved.append(entry);
        } else {
            QStringList closest;
            for (const std::string& suggestion : ClosestNames(variables, name, kSuggestions)) {
                closest.append(Shown(suggestion));
            }
            return NameError{channel +
                             QStringLiteral("no variable '%1' in the ELF file%2")
                                 .arg(Shown(name), closest.isEmpty()
                                                       ? QString()
                                                       : "; closest: " + closest.join(u", "))};
        }
    }
    return resolved.join(u',');
}

}  // namespace tracelet::cli
