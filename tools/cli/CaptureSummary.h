#pragma once

#include <QString>

#include <cstdint>

namespace tracelet::cli {

// How a capture ended.
enum class CaptureEnd {
    FrameCountReached,
    TimeReached,
    Interrupted,  // SIGINT, SIGTERM or SIGHUP
    NoData,       // --idle-timeout passed without a byte
    DeviceLost,
    OutputFailed,  // a streamed write failed
};

// The ends the user asked for exit 0; the others 1.
int ExitCodeOf(CaptureEnd end);

struct CaptureCounts {
    std::uint64_t Frames = 0;
    std::uint64_t FailedTests = 0;
    std::uint64_t Bytes = 0;
    double Seconds = 0;
};

struct CaptureSummary {
    CaptureCounts Counts;
    CaptureEnd End = CaptureEnd::FrameCountReached;
    int SignalNumber = 0;             // for Interrupted
    double IdleSeconds = 0;           // for NoData
    std::uint64_t FramesDropped = 0;  // received frames that fell off the ring before the write
};

// "1234 frames, 0 failed frame tests, 1000 frames/s, 9000 bytes/s"
QString CountsText(const CaptureCounts& counts);

// The counts, how the capture ended and, when frames fell off the ring, how many and what keeps
// them; one line.
QString SummaryText(const CaptureSummary& summary);

}  // namespace tracelet::cli
