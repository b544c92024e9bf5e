#include "CliOptions.h"
#include "Commands.h"
#include "StandardOutput.h"
#include "StderrDialogs.h"

#include "common/SignalPipe.h"
#include "files/FileSizeSignal.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int Run(const tracelet::cli::Command& command) {
    using namespace tracelet::cli;
    if (std::holds_alternative<HelpRequest>(command)) {
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return kExitOk;
    }
    if (const auto* usage = std::get_if<UsageError>(&command)) {
        std::fputs(UsageErrorText(usage->Text).toLocal8Bit().constData(), stderr);
        return kExitUsage;
    }
    StderrDialogs dialogs;
    if (const auto* capture = std::get_if<CaptureOptions>(&command)) {
        CaptureOptions options = *capture;
        if (!options.ElfPath.empty()) {
            if (const int status = ResolveChannelNames(options, dialogs); status != kExitOk) {
                return status;
            }
        }
        return RunCapture(options, dialogs);
    }
    if (const auto* symbols = std::get_if<SymbolsOptions>(&command)) {
        return RunSymbols(*symbols, dialogs);
    }
    if (const auto* convert = std::get_if<ConvertOptions>(&command)) {
        return RunConvert(*convert, dialogs);
    }
    return RunInfo(std::get<InfoOptions>(command), dialogs);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tracelet::cli;
    // The bytes as given: QCoreApplication::arguments() would decode file names that are not
    // valid text beyond repair.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QByteArray(argv[i]));
    }
    QCoreApplication app(argc, argv);
    tracelet::TreatFileSizeLimitAsWriteError();
    // A reader that goes away (`tracelet-cli symbols fw.elf | head`) must not kill the tool
    // halfway: writes to it fail with EPIPE, and the tool says so when it ends.
    tracelet::IgnoreBrokenPipes();

    return FinishStandardOutput(Run(ParseCommandLine(arguments)));
}
