/*
 * Reads the variables of an ELF file for two commands: listing them as tab-separated rows on
 * standard output, and turning --addr's variable names into channel addresses. LoadVariables is
 * the first step of both. It reports a load error through the dialogs and copies any warning to
 * standard error. ResolveChannelNames then builds word rows from the variables, resolves the
 * entries into address text and gives that text to ApplyAddresses, so names and hex addresses take
 * the same path into the channels.
 */
#include "AddressNames.h"
#include "Commands.h"
#include "StderrDialogs.h"
#include "TerminalText.h"

#include "symbols/VariableFilter.h"
#include "symbols/WordRows.h"

#include <cstdio>

namespace tracelet::cli {

namespace {

// Names and types come from the file, which may be anyone's: escaped, they cannot drive the
// terminal or add columns.
QByteArray Column(const std::string& text) {
    return EscapeForTerminal(QString::fromStdString(text)).toLocal8Bit();
}

}  // namespace

std::optional<ElfVariables> LoadVariables(const std::filesystem::path& path,
                                          StderrDialogs& dialogs) {
    ElfVariables listing = ReadElfVariables(path);
    // An error leaves no usable listing; a warning still returns the variables.
    if (!listing.Error.empty()) {
        dialogs.ShowMessage(QString::fromLocal8Bit(listing.Error));
        return std::nullopt;
    }
    if (!listing.Warning.empty()) {
        std::fprintf(stderr, "tracelet-cli: %s\n", listing.Warning.c_str());
    }
    return listing;
}

int RunSymbols(const SymbolsOptions& options, StderrDialogs& dialogs) {
    const std::optional<ElfVariables> listing = LoadVariables(options.ElfPath, dialogs);
    if (!listing) {
        return kExitFailed;
    }
    const VariableFilter filter(listing->Variables);
    for (const std::uint32_t index : filter.Matching(options.Filter.toStdString())) {
        if (std::ferror(stdout)) {
            break;  // its reader is gone; FinishStandardOutput says so
        }
        const Variable& variable = listing->Variables[index];
        // The address is upper-case hex padded to eight digits (an address of 0x2000 shows as
        // 00002000), followed by the size in decimal.
        std::printf("%s\t%08llX\t%llu\t%s\t%s\n", Column(variable.Name).constData(),
                    static_cast<unsigned long long>(variable.Address),
                    static_cast<unsigned long long>(variable.Size),
                    Column(variable.TypeName).constData(), Column(variable.Source).constData());
    }
    return kExitOk;
}

int ResolveChannelNames(const std::filesystem::path& elfPath, const QString& entries,
                        ChannelConfigs& channels, StderrDialogs& dialogs) {
    const std::optional<ElfVariables> listing = LoadVariables(elfPath, dialogs);
    if (!listing) {
        return kExitFailed;
    }
    const VariableRows rows = BuildVariableRows(listing->Variables, listing->BigEndian);
    const auto resolved = ResolveAddressNames(entries, listing->Variables, rows);
    // A NameError leaves the channels untouched. Otherwise ApplyAddresses can still refuse an
    // entry, and either text becomes a usage error with kExitUsage.
    const auto* names = std::get_if<ResolvedNames>(&resolved);
    std::optional<QString> usage = names == nullptr
                                       ? std::optional<QString>(std::get<NameError>(resolved).Text)
                                       : ApplyAddresses(names->Entries, channels);
    if (usage) {
        dialogs.ShowUsageError(*usage);
        return kExitUsage;
    }
    // names is not null here: a NameError always produces usage text, which has already returned.
    for (const QString& note : names->Notes) {
        std::fprintf(stderr, "tracelet-cli: %s\n", note.toLocal8Bit().constData());
    }
    return kExitOk;
}

}  // namespace tracelet::cli
