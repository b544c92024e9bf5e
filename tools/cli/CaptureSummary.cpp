/*
 * Formats the one-line report of a finished capture and maps how it ended to an exit status.
 * SummaryText builds on CountsText for the numbers and on EndText for the reason; EndText reads
 * SignalNumber or IdleSeconds only for the ends they belong to.
 */
#include "CaptureSummary.h"

#include "Commands.h"
#include "StopSignals.h"

#include "acquisition/ChannelTrace.h"

namespace tracelet::cli {

namespace {

QString PerSecond(std::uint64_t count, double seconds) {
    // A zero elapsed time gives a rate of 0 instead of a division by zero; otherwise 1000 frames
    // over 0.5 s prints "2000", rounded to a whole number.
    const double rate = seconds > 0 ? static_cast<double>(count) / seconds : 0.0;
    return QString::number(rate, 'f', 0);
}

QString EndText(const CaptureSummary& summary) {
    switch (summary.End) {
        case CaptureEnd::FrameCountReached:
            return QStringLiteral("frame count reached");
        case CaptureEnd::TimeReached:
            return QStringLiteral("time reached");
        case CaptureEnd::Interrupted:
            return QStringLiteral("interrupted by %1").arg(SignalName(summary.SignalNumber));
        case CaptureEnd::NoData:
            return QStringLiteral("no data for %1 s").arg(summary.IdleSeconds);
        case CaptureEnd::DeviceLost:
            return QStringLiteral("device lost");
        case CaptureEnd::OutputFailed:
            return QStringLiteral("the output could not be written");
    }
    // Reached only for a value outside the enumerators, which then adds nothing after the "; ".
    return {};
}

}  // namespace

int ExitCodeOf(CaptureEnd end) {
    switch (end) {
        case CaptureEnd::FrameCountReached:
        case CaptureEnd::TimeReached:
        case CaptureEnd::Interrupted:
            // A signal is a stop the user asked for, so the data it leaves counts as a success.
            return kExitOk;
        case CaptureEnd::NoData:
        case CaptureEnd::DeviceLost:
        case CaptureEnd::OutputFailed:
            return kExitFailed;
    }
    return kExitFailed;
}

QString CountsText(const CaptureCounts& counts) {
    return QStringLiteral("%1 frames, %2 failed frame tests, %3 frames/s, %4 bytes/s")
        .arg(counts.Frames)
        .arg(counts.FailedTests)
        .arg(PerSecond(counts.Frames, counts.Seconds), PerSecond(counts.Bytes, counts.Seconds));
}

QString SummaryText(const CaptureSummary& summary) {
    QString text = CountsText(summary.Counts) + QStringLiteral("; ") + EndText(summary);
    if (summary.FramesDropped > 0) {
        text += QStringLiteral(
                    "; the first %1 frames fell off the ring (it keeps the last %2 "
                    "points), a .csv output keeps every frame")
                    .arg(summary.FramesDropped)
                    .arg(ChannelTrace::kCapacity);
    }
    return text;
}

}  // namespace tracelet::cli
