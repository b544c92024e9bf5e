#include "CliOptions.h"
#include "Commands.h"
#include "StderrDialogs.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace tracelet::cli;
    const Command command = ParseCommandLine(QCoreApplication::arguments().mid(1));
    StderrDialogs dialogs;
    if (const auto* usage = std::get_if<UsageError>(&command)) {
        std::fprintf(stderr, "tracelet-cli: %s\n%s", usage->Text.toLocal8Bit().constData(),
                     UsageText().toLocal8Bit().constData());
        return kExitUsage;
    }
    if (const auto* capture = std::get_if<CaptureOptions>(&command)) {
        return RunCapture(*capture, dialogs);
    }
    if (const auto* convert = std::get_if<ConvertOptions>(&command)) {
        return RunConvert(*convert, dialogs);
    }
    return RunInfo(std::get<InfoOptions>(command), dialogs);
}
