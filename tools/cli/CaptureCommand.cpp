#include "CaptureSummary.h"
#include "Commands.h"
#include "StderrDialogs.h"
#include "StopSignals.h"

#include "acquisition/AcquisitionRun.h"
#include "files/CsvExport.h"
#include "files/NativePath.h"
#include "files/SaveStream.h"
#include "serial/SerialPort.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>
#include <cstdio>
#include <optional>

namespace tracelet::cli {

namespace {

// A streamed .csv reaches the disk at least this often, so a crash loses at most this much.
constexpr int kFlushMilliseconds = 500;
// How often a silent line is checked against --idle-timeout.
constexpr int kIdleCheckMilliseconds = 50;
constexpr int kProgressMilliseconds = 500;

int ToMilliseconds(double seconds) {
    return static_cast<int>(seconds * 1000.0);  // bounded by the parser
}

}  // namespace

int RunCapture(const CaptureOptions& options, StderrDialogs& dialogs) {
    // First of all: from here on a signal ends the capture with its data instead of killing it.
    StopSignals stopSignals;
    // The output is made before the port opens, so a bad path fails before anything is
    // captured in vain.
    SaveStream output(options.OutputPath);
    if (const SaveResult opened = output.Open(); !opened) {
        dialogs.ShowMessage(opened.ErrorText);
        return kExitFailed;
    }
    stopSignals.RemoveOnAbort(output.TemporaryPath());

    PortSettings portSettings = options.Port;
    LinkMode linkMode = options.Mode;
    ChannelConfigs configs = options.Channels;
    ChannelTraces traces;
    traces.SetRingBufferSize(ChannelTrace::kCapacity);
    // A .csv output takes each point as it arrives, so what the ring drops later is kept.
    std::optional<CsvWriter> csv;
    // Its rows cannot be had again: a save that fails (a full disk) keeps them beside the
    // output, as the window's recording does.
    if (options.Format == FileFormat::Csv) {
        csv.emplace(output.Writer(),
                    ExportDescription{configs, options.Scalings, options.PeriodSeconds});
        traces.AddPointListener(&*csv);
        output.RescueOnFailedCommit();
    }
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
    QElapsedTimer clock;
    clock.start();

    CaptureSummary summary;
    summary.IdleSeconds = options.IdleSeconds;
    std::optional<CaptureEnd> end;
    const auto endWith = [&](CaptureEnd why) {
        if (!end) {
            end = why;
        }
        if (run.IsRunning()) {
            run.Stop();
        }
    };
    QObject::connect(&stopSignals, &StopSignals::StopRequested, &run, [&](int signalNumber) {
        summary.SignalNumber = signalNumber;
        endWith(CaptureEnd::Interrupted);
    });

    QTimer deadline;
    if (options.Seconds > 0) {
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &run,
                         [&] { endWith(CaptureEnd::TimeReached); });
        deadline.start(ToMilliseconds(options.Seconds));
    }

    QTimer idleCheck;
    QElapsedTimer sinceLastByte;
    std::uint64_t bytesSeen = 0;
    if (options.IdleSeconds > 0) {
        sinceLastByte.start();
        QObject::connect(&idleCheck, &QTimer::timeout, &run, [&] {
            if (run.BytesReceived() != bytesSeen) {
                bytesSeen = run.BytesReceived();
                sinceLastByte.restart();
            } else if (sinceLastByte.elapsed() >= ToMilliseconds(options.IdleSeconds)) {
                endWith(CaptureEnd::NoData);
            }
        });
        idleCheck.start(kIdleCheckMilliseconds);
    }

    QTimer flush;
    if (csv) {
        QObject::connect(&flush, &QTimer::timeout, &run, [&] {
            if (!csv->Flush()) {
                endWith(CaptureEnd::OutputFailed);
            }
        });
        flush.start(kFlushMilliseconds);
    }

    const auto counts = [&] {
        return CaptureCounts{run.FramesDecoded(), run.FailedTests(), run.BytesReceived(),
                             static_cast<double>(clock.elapsed()) / 1000.0};
    };
    QTimer progress;
    const bool showProgress = isatty(fileno(stderr)) != 0;
    if (showProgress) {
        QObject::connect(&progress, &QTimer::timeout, &run, [&] {
            std::fprintf(stderr, "\r%s   ", CountsText(counts()).toLocal8Bit().constData());
        });
        progress.start(kProgressMilliseconds);
    }

    QEventLoop loop;
    QObject::connect(&run, &AcquisitionRun::RunningChanged, &loop, [&](bool running) {
        if (!running) {
            loop.quit();
        }
    });
    loop.exec();
    if (csv) {
        traces.RemovePointListener(&*csv);
    }

    if (!end) {
        // The run stopped by itself: at the frame limit, or because the device went away.
        end = options.Frames > 0 && run.FramesDecoded() >= options.Frames
                  ? CaptureEnd::FrameCountReached
                  : CaptureEnd::DeviceLost;
    }
    summary.Counts = counts();
    summary.End = *end;
    const auto held = static_cast<std::uint64_t>(traces.GetCount());
    if (!csv && summary.Counts.Frames > held) {
        summary.FramesDropped = summary.Counts.Frames - held;
    }
    // Said before the write, which can take a moment; a second signal meanwhile aborts it.
    std::fprintf(stderr, "%s%s\n", showProgress ? "\n" : "",
                 SummaryText(summary).toLocal8Bit().constData());

    if (csv) {
        csv->Flush();
    } else {
        FileFormatInfoOf(options.Format)
            .write(output, traces, {configs, options.Scalings, options.PeriodSeconds});
    }
    const int status = ExitCodeOf(*end);
    stopSignals.ExitWithOnceCommitted(options.OutputPath, status);
    if (const SaveResult saved = output.Commit(); !saved) {
        const std::filesystem::path& rescue = output.Rescued();
        const bool kept = !rescue.empty();
        dialogs.ShowMessage(
            kept ? saved.ErrorText +
                       QStringLiteral("\nThe rows written so far are in %1.").arg(ShownPath(rescue))
                 : saved.ErrorText);
        return kExitFailed;
    }
    return status;
}

}  // namespace tracelet::cli
