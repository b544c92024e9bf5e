#include "ChannelTraces.h"

namespace tracelet {

void ChannelTraces::AddPoint(double x, const SampleValues& samples) {
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        traces_[c].AddXY(x, samples[c]);
    }
}

void ChannelTraces::SetRingBufferSize(std::int32_t capacity) {
    for (auto& trace : traces_) {
        trace.SetRingBufferSize(capacity);
    }
}

void ChannelTraces::Clear() {
    for (auto& trace : traces_) {
        trace.Clear();
    }
}

}  // namespace tracelet
