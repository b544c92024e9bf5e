#pragma once

#include "ChannelTrace.h"
#include "LinkProtocol.h"

#include <array>

namespace tracelet {

// The four traces, CH1..CH4 at index 0..3: the one store of sample data.
class ChannelTraces {
  public:
    ChannelTraces() : traces_{ChannelTrace(0), ChannelTrace(1), ChannelTrace(2), ChannelTrace(3)} {}

    ChannelTrace& operator[](std::size_t channel) { return traces_[channel]; }
    const ChannelTrace& operator[](std::size_t channel) const { return traces_[channel]; }

    auto begin() { return traces_.begin(); }
    auto end() { return traces_.end(); }
    auto begin() const { return traces_.begin(); }
    auto end() const { return traces_.end(); }

    // Every writer keeps the four counts equal, so channel 0 speaks for all.
    std::int32_t GetCount() const { return traces_[0].GetCount(); }

    // Appends one point to each trace, channel 0 first.
    void AddPoint(double x, const SampleValues& samples);
    void SetRingBufferSize(std::int32_t capacity);
    void Clear();

  private:
    std::array<ChannelTrace, kChannelCount> traces_;
};

}  // namespace tracelet
