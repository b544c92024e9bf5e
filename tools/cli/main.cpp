#include "CliOptions.h"
#include "Commands.h"
#include "StderrDialogs.h"

#include "files/FileSizeSignal.h"

#include <QCoreApplication>

#include <cstdio>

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

    const Command command = ParseCommandLine(arguments);
    if (std::holds_alternative<HelpRequest>(command)) {
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return kExitOk;
    }
    if (const auto* usage = std::get_if<UsageError>(&command)) {
        std::fprintf(stderr, "tracelet-cli: %s\n%s", usage->Text.toLocal8Bit().constData(),
                     UsageText().toLocal8Bit().constData());
        return kExitUsage;
    }
    StderrDialogs dialogs;
    if (const auto* capture = std::get_if<CaptureOptions>(&command)) {
        return RunCapture(*capture, dialogs);
    }
    if (const auto* convert = std::get_if<ConvertOptions>(&command)) {
        return RunConvert(*convert, dialogs);
    }
    return RunInfo(std::get<InfoOptions>(command), dialogs);
}
