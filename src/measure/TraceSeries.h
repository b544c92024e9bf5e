/*
 * Adapts the acquired channel traces to the ChannelSeries interface, so views can plot and read
 * CH1..CH4 like any other series. It holds only references to the traces, the channel
 * configurations and the measurement, so all three must outlive it, and each answer reflects their
 * state at the time of the call.
 */
#pragma once

#include "ChannelSeries.h"

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"

namespace tracelet {

class Measurement;

// CH1..CH4 as channels of a series: the traces' words through each channel's scaling, titled
// as the channel configuration says.
class TraceSeries : public ChannelSeries {
  public:
    TraceSeries(const ChannelTraces& traces, const ChannelConfigs& configs,
                const Measurement& measurement)
        : traces_(traces), configs_(configs), measurement_(measurement) {}

    int Count() const override { return kChannelCount; }
    QString Title(int channel) const override;
    QString Unit(int channel) const override;
    std::uint32_t Rgb(int channel) const override;
    bool Visible(int channel) const override;
    std::optional<std::array<double, 2>> EndValues(int channel) const override;

    SequenceRange Held() const override;
    SequenceRange Between(double fromX, double toX) const override;
    double X(std::uint64_t sequence) const override;
    void AppendValues(int channel, SequenceRange range, std::vector<double>& out) const override;

  private:
    // These are references, so changes to the traces, configurations or scaling show up in the
    // next call without rebuilding the series.
    const ChannelTraces& traces_;
    const ChannelConfigs& configs_;
    const Measurement& measurement_;
};

}  // namespace tracelet
