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
    return RunCommand(command, dialogs);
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
