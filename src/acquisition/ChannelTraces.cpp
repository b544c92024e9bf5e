#include "ChannelTraces.h"

namespace tracelet {

void ChannelTraces::AddPoint(double x, const SampleValues& samples) {
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        traces_[c].AddXY(x, samples[c]);
    }
    if (pointListener_ != nullptr) {
        // The trace's own X, which keeps growing past 2^32 points where a caller's counter wraps.
        const ChannelTrace& first = traces_[0];
        pointListener_->PointAdded(first.SequenceX(first.AppendedSinceClear() - 1), samples);
    }
}

void ChannelTraces::AddRepeatedPoint(double x, const SampleValues& samples, std::uint32_t count) {
    const ChannelTrace& first = traces_[0];
    const std::uint64_t before = first.AppendedSinceClear();
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        traces_[c].AddRepeatedXY(x, samples[c], count);
    }
    if (pointListener_ != nullptr) {
        for (std::uint64_t sequence = before; sequence < first.AppendedSinceClear(); ++sequence) {
            pointListener_->PointAdded(first.SequenceX(sequence), samples);
        }
    }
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
