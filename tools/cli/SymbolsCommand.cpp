#include "AddressNames.h"
#include "Commands.h"
#include "StderrDialogs.h"
#include "TerminalText.h"

#include "symbols/ElfVariables.h"
#include "symbols/VariableFilter.h"

#include <cstdio>

namespace tracelet::cli {

namespace {

// Names and types come from the file, which may be anyone's: escaped, they cannot drive the
// terminal or add columns.
QByteArray Column(const std::string& text) {
    return EscapeForTerminal(QString::fromStdString(text)).toLocal8Bit();
}

// The file's variables; nothing after saying why.
std::optional<std::vector<Variable>> LoadVariables(const std::filesystem::path& path,
                                                   StderrDialogs& dialogs) {
    ElfVariables listing = ReadElfVariables(path);
    if (!listing.Error.empty()) {
        dialogs.ShowMessage(QString::fromLocal8Bit(listing.Error));
        return std::nullopt;
    }
    if (!listing.Warning.empty()) {
        std::fprintf(stderr, "tracelet-cli: %s\n", listing.Warning.c_str());
    }
    return std::move(listing.Variables);
}

}  // namespace

int RunSymbols(const SymbolsOptions& options, StderrDialogs& dialogs) {
    const std::optional<std::vector<Variable>> variables = LoadVariables(options.ElfPath, dialogs);
    if (!variables) {
        return kExitFailed;
    }
    const VariableFilter filter(*variables);
    for (const std::uint32_t index : filter.Matching(options.Filter.toStdString())) {
        const Variable& variable = (*variables)[index];
        std::printf("%s\t%08llX\t%llu\t%s\t%s\n", Column(variable.Name).constData(),
                    static_cast<unsigned long long>(variable.Address),
                    static_cast<unsigned long long>(variable.Size),
                    Column(variable.TypeName).constData(), Column(variable.Source).constData());
    }
    return kExitOk;
}

int ResolveChannelNames(CaptureOptions& options, StderrDialogs& dialogs) {
    const std::optional<std::vector<Variable>> variables = LoadVariables(options.ElfPath, dialogs);
    if (!variables) {
        return kExitFailed;
    }
    const auto resolved = ResolveAddressNames(options.AddressEntries, *variables);
    const auto* error = std::get_if<NameError>(&resolved);
    std::optional<QString> usage =
        error != nullptr ? std::optional<QString>(error->Text)
                         : ApplyAddresses(std::get<QString>(resolved), options.Channels);
    if (usage) {
        std::fputs(UsageErrorText(*usage).toLocal8Bit().constData(), stderr);
        return kExitUsage;
    }
    return kExitOk;
}

}  // namespace tracelet::cli
