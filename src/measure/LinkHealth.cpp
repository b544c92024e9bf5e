#include "LinkHealth.h"

#include "SiFormat.h"

namespace tracelet {

void LinkHealth::Start() {
    frames_.Reset();
    bytes_.Reset();
    frameTotal_ = 0;
    failedTests_ = 0;
}

void LinkHealth::Record(std::int64_t nowMs, std::uint64_t frames, std::uint64_t bytes,
                        std::uint64_t failedTests) {
    frames_.Record(nowMs, frames);
    bytes_.Record(nowMs, bytes);
    frameTotal_ = frames;
    failedTests_ = failedTests;
}

bool LinkHealth::Unhealthy() const {
    // failed / frames > 1 %, in integers so no rounding decides it.
    return failedTests_ * 100 > frameTotal_;
}

QString LinkHealth::Summary() const {
    const std::optional<double> frames = FramesPerSecond();
    const std::optional<double> bytes = BytesPerSecond();
    return QStringLiteral("%1 frames/s  %2  %3 failed tests")
        .arg(frames ? QString::number(*frames, 'f', 0) : QStringLiteral("-"),
             bytes ? FormatSi(*bytes, QStringLiteral("B/s"), 3) : QStringLiteral("- B/s"))
        .arg(failedTests_);
}

}  // namespace tracelet
