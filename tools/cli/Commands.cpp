#include "Commands.h"

#include "StderrDialogs.h"

#include "acquisition/AcquisitionRun.h"
#include "acquisition/ChannelAddress.h"
#include "files/AnalysisExport.h"
#include "files/ApplyCapture.h"
#include "files/CaptureFile.h"
#include "files/CsvExport.h"
#include "serial/SerialPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <unistd.h>
#include <cstdio>

namespace tracelet::cli {

namespace {

// The parser admits only .dat, .mdt and .csv.
SaveResult WriteByExtension(const QString& path, const ChannelTraces& traces,
                            const ChannelConfigs& configs) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"mdt") {
        return SaveAnalysisExport(path, traces);
    }
    if (suffix == u"csv") {
        return SaveCsvExport(path, traces, configs);
    }
    return SaveCaptureFile(path, traces, configs);
}

int Finish(const SaveResult& saved, StderrDialogs& dialogs) {
    if (!saved) {
        dialogs.ShowMessage(saved.ErrorText);
        return kExitFailed;
    }
    return kExitOk;
}

void PrintProgress(const AcquisitionRun& run, const QElapsedTimer& clock) {
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const double rate = seconds > 0 ? static_cast<double>(run.FramesDecoded()) / seconds : 0.0;
    std::fprintf(stderr, "\rframes %llu  %.0f frames/s  checksum failures %llu   ",
                 static_cast<unsigned long long>(run.FramesDecoded()), rate,
                 static_cast<unsigned long long>(run.FailedTests()));
}

}  // namespace

int RunCapture(const CaptureOptions& options, StderrDialogs& dialogs) {
    PortSettings portSettings = options.Port;
    LinkMode linkMode = options.Mode;
    ChannelConfigs configs = options.Channels;
    ChannelTraces traces;
    traces.SetRingBufferSize(ChannelTrace::kCapacity);
    SerialPort port(portSettings, dialogs);
    AcquisitionRun run(traces, configs, port, linkMode, dialogs);
    run.SetScreenWidth(options.ScreenWidth);
    run.SetFrameLimit(options.Frames);

    std::array<bool, kChannelCount> ticked{};
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        ticked[c] = configs[c].Enabled != 0;
    }
    // The addresses were checked when the options were read.
    if (!run.Start(ticked, [] { return true; })) {
        return kExitFailed;
    }

    bool stoppedByUs = false;
    QTimer deadline;
    if (options.Seconds > 0) {
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        deadline.setInterval(static_cast<int>(options.Seconds * 1000.0));  // bounded by the parser
        QObject::connect(&deadline, &QTimer::timeout, &run, [&] {
            stoppedByUs = true;
            run.Stop();
        });
        deadline.start();
    }

    QElapsedTimer clock;
    clock.start();
    QTimer progress;
    const bool showProgress = isatty(fileno(stderr)) != 0;
    if (showProgress) {
        QObject::connect(&progress, &QTimer::timeout, &run, [&] { PrintProgress(run, clock); });
        progress.start(500);
    }

    QEventLoop loop;
    QObject::connect(&run, &AcquisitionRun::RunningChanged, &loop, [&](bool running) {
        if (!running) {
            loop.quit();
        }
    });
    loop.exec();
    if (showProgress) {
        PrintProgress(run, clock);
        std::fprintf(stderr, "\n");
    }

    const bool complete = options.Frames > 0 ? run.FramesDecoded() == options.Frames : stoppedByUs;
    const int saved = Finish(WriteByExtension(options.OutputPath, traces, configs), dialogs);
    if (!complete) {
        return kExitFailed;  // the device went away; what arrived is still written
    }
    return saved;
}

int RunConvert(const ConvertOptions& options, StderrDialogs& dialogs) {
    const CaptureLoadResult loaded = LoadCaptureFile(options.InputPath);
    if (loaded.Outcome != CaptureLoadOutcome::Ok) {
        dialogs.ShowMessage(CaptureLoadErrorText(loaded.Outcome) + QStringLiteral(": ") +
                            options.InputPath);
        return kExitFailed;
    }
    ChannelTraces traces;
    traces.SetRingBufferSize(ChannelTrace::kCapacity);
    ChannelConfigs configs = DefaultChannelConfigs();
    ApplyCaptureContents(loaded.Contents, traces, configs);
    // The file's own enable flags travel along unchanged.
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        configs[c].Enabled = loaded.Contents.Channels[c].Enabled;
    }
    return Finish(WriteByExtension(options.OutputPath, traces, configs), dialogs);
}

int RunInfo(const InfoOptions& options, StderrDialogs& dialogs) {
    const CaptureLoadResult loaded = LoadCaptureFile(options.InputPath);
    if (loaded.Outcome != CaptureLoadOutcome::Ok) {
        dialogs.ShowMessage(CaptureLoadErrorText(loaded.Outcome) + QStringLiteral(": ") +
                            options.InputPath);
        return kExitFailed;
    }
    const auto& channels = loaded.Contents.Channels;
    std::printf("points: %zu\n", loaded.Contents.PointCount());
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        std::printf("CH%zu: title \"%s\"  address %s  %s\n", c + 1,
                    channels[c].Title.toLocal8Bit().constData(),
                    FormatAddress(channels[c].Address).toLatin1().constData(),
                    channels[c].Enabled != 0 ? "enabled" : "disabled");
    }
    return kExitOk;
}

}  // namespace tracelet::cli
