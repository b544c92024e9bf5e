/*
 * Fans each append out to the four channel traces, then passes the samples to the point listeners,
 * with X taken from channel 0's running number. Clear and SetRingBufferSize both bump a counter,
 * so holders of running numbers can tell that a new filling began.
 */
#include "ChannelTraces.h"

#include <algorithm>

namespace tracelet {

void ChannelTraces::AddPoint(double x, const SampleValues& samples) {
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        traces_[c].AddXY(x, samples[c]);
    }
    if (!pointListeners_.empty()) {
        // The trace's own X, which keeps growing past 2^32 points where a caller's counter wraps.
        const ChannelTrace& first = traces_[0];
        // This is channel 0's newest running number, turned into its X: the point AddXY just
        // stored.
        const double added = first.SequenceX(first.AppendedSinceClear() - 1);
        for (PointListener* listener : pointListeners_) {
            listener->PointAdded(added, samples);
        }
    }
}

void ChannelTraces::AddRepeatedPoint(double x, const SampleValues& samples, std::uint32_t count) {
    const ChannelTrace& first = traces_[0];
    const std::uint64_t before = first.AppendedSinceClear();
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        traces_[c].AddRepeatedXY(x, samples[c], count);
    }
    // The count is measured on channel 0 rather than taken from `count`, since an unsized trace
    // stores nothing. Five repeats on a sized ring give 5; on an unsized one they give 0, and no
    // listener is told.
    const std::uint64_t added = first.AppendedSinceClear() - before;
    for (PointListener* listener : pointListeners_) {
        if (added != 0) {
            listener->PointsAdded(first.SequenceX(before), samples, added);
        }
    }
}

void ChannelTraces::AddPointListener(PointListener* listener) {
    // Adding the same listener twice keeps one entry, so it is not told twice of each point.
    if (std::find(pointListeners_.begin(), pointListeners_.end(), listener) ==
        pointListeners_.end()) {
        pointListeners_.push_back(listener);
    }
}

void ChannelTraces::RemovePointListener(PointListener* listener) {
    std::erase(pointListeners_, listener);
}

void ChannelTraces::SetRingBufferSize(std::int32_t capacity) {
    for (auto& trace : traces_) {
        trace.SetRingBufferSize(capacity);
    }
    ++clears_;
}

void ChannelTraces::Clear() {
    for (auto& trace : traces_) {
        trace.Clear();
    }
    ++clears_;
}

}  // namespace tracelet
