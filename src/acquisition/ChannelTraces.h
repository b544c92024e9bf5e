#pragma once

#include "ChannelTrace.h"
#include "LinkProtocol.h"

#include <array>
#include <vector>

namespace tracelet {

// Told of every point the four traces take, with all four samples, as it arrives: output that
// must keep every point of a run listens here, since the ring drops its oldest points. Called for
// every point, so it must stay cheap.
class PointListener {
  public:
    virtual ~PointListener() = default;
    virtual void PointAdded(double x, const SampleValues& samples) = 0;
    // `count` points of the same samples, X growing by one from firstX. A listener that can take
    // them at once saves the per-point work (a screen's pre-fill is tens of thousands of points).
    virtual void PointsAdded(double firstX, const SampleValues& samples, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) {
            PointAdded(firstX + static_cast<double>(i), samples);
        }
    }
};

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

    // Appends one point to each trace, channel 0 first, then tells the point listeners.
    void AddPoint(double x, const SampleValues& samples);
    // Appends `count` points of the same samples, X growing by one from x.
    void AddRepeatedPoint(double x, const SampleValues& samples, std::uint32_t count);
    void SetRingBufferSize(std::int32_t capacity);
    void Clear();
    // How often the traces were emptied: running numbers name the same point only while this
    // stays the same.
    std::uint64_t Clears() const { return clears_; }

    // Listeners hear of the points in the order they were added.
    void AddPointListener(PointListener* listener);
    void RemovePointListener(PointListener* listener);

  private:
    std::array<ChannelTrace, kChannelCount> traces_;
    std::vector<PointListener*> pointListeners_;
    std::uint64_t clears_ = 0;
};

}  // namespace tracelet
