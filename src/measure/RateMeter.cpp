#include "RateMeter.h"

namespace tracelet {

void RateMeter::Record(std::int64_t nowMs, std::uint64_t total) {
    readings_.push_back({nowMs, total});
    // Keep one reading at or before the window's start, so the window is always covered whole.
    while (readings_.size() > 2 && readings_[1].timeMs <= nowMs - kWindowMs) {
        readings_.pop_front();
    }
}

std::optional<double> RateMeter::PerSecond() const {
    if (readings_.size() < 2) {
        return std::nullopt;
    }
    const Reading& first = readings_.front();
    const Reading& last = readings_.back();
    const std::int64_t spanMs = last.timeMs - first.timeMs;
    if (spanMs < kShortestSpanMs) {
        return std::nullopt;
    }
    return static_cast<double>(last.total - first.total) * 1000.0 / static_cast<double>(spanMs);
}

}  // namespace tracelet
