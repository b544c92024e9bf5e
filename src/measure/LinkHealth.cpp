/*
 * Keeps a run's link figures from the totals each poll tick hands to Record: two RateMeters for
 * recent frame and byte rates, the first and latest readings where frames grew for the whole-run
 * rate, and the failed tests minus those counted while joining. Start has to come first in a run,
 * as it clears every field, the meters and the join included.
 */
#include "LinkHealth.h"

#include "SiFormat.h"

namespace tracelet {

void LinkHealth::Start() {
    *this = LinkHealth();
}

void LinkHealth::Record(std::int64_t nowMs, std::uint64_t frames, std::uint64_t bytes,
                        std::uint64_t failedTests, const std::optional<StreamJoin>& join) {
    frames_.Record(nowMs, frames);
    bytes_.Record(nowMs, bytes);
    // Only readings where frames arrived: the time after the last frame (a STOP, a stalled
    // target) is no part of a sample period.
    if (frames > 0 && !firstFrames_) {
        // The first tick with frames, e.g. {100 ms, 10}; a later {1100 ms, 1010} gives 1000 frames
        // over 1000 ms in RunFramesPerSecond, so 1000 frames/s.
        firstFrames_ = Reading{nowMs, frames};
    } else if (firstFrames_ && frames > lastFrames_.value_or(*firstFrames_).frames) {
        lastFrames_ = Reading{nowMs, frames};
    }
    frameTotal_ = frames;
    failedTests_ = failedTests;
    join_ = join;
}

std::optional<double> LinkHealth::RunFramesPerSecond() const {
    if (!firstFrames_ || !lastFrames_ ||
        lastFrames_->timeMs - firstFrames_->timeMs < RateMeter::kShortestSpanMs) {
        return std::nullopt;
    }
    return static_cast<double>(lastFrames_->frames - firstFrames_->frames) * 1000.0 /
           static_cast<double>(lastFrames_->timeMs - firstFrames_->timeMs);
}

std::uint64_t LinkHealth::FailedTests() const {
    const std::uint64_t whileJoining = join_ ? join_->FailedTests : 0;
    // Held at zero so the unsigned difference cannot wrap; e.g. 20 failed with 14 while joining
    // gives 6.
    return failedTests_ > whileJoining ? failedTests_ - whileJoining : 0;
}

bool LinkHealth::Unhealthy() const {
    // failed / frames > 1 %, in integers so no rounding decides it.
    return FailedTests() * 100 > frameTotal_;
}

QString LinkHealth::Summary() const {
    const std::optional<double> frames = FramesPerSecond();
    const std::optional<double> bytes = BytesPerSecond();
    QString text =
        QStringLiteral("%1 frames/s  %2  %3 failed tests")
            .arg(frames ? QString::number(*frames, 'f', 0) : QStringLiteral("-"),
                 bytes ? FormatSi(*bytes, QStringLiteral("B/s"), 3) : QStringLiteral("- B/s"))
            .arg(FailedTests());
    if (join_) {
        text += QStringLiteral("  joined after %1 bytes").arg(join_->Bytes);
    }
    return text;
}

}  // namespace tracelet
