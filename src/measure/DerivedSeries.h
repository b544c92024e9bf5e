#pragma once

#include "ChannelSeries.h"

namespace tracelet {

class DerivedTraces;

// CH1..CH4 as another series gives them, followed by the derived channels in use (D1..D4 in
// order, skipping those that are off): a derived channel is a channel like the others for every
// view that lists channels.
class DerivedSeries : public ChannelSeries {
  public:
    DerivedSeries(const ChannelSeries& channels, const DerivedTraces& derived)
        : channels_(channels), derived_(derived) {}

    int Count() const override;
    QString Title(int channel) const override;
    QString Unit(int channel) const override;
    std::uint32_t Rgb(int channel) const override;
    bool Visible(int channel) const override;
    // A word pair of integers spans its whole 32-bit range; floats and expressions have none.
    std::optional<std::array<double, 2>> EndValues(int channel) const override;

    SequenceRange Held() const override { return channels_.Held(); }
    SequenceRange Between(double fromX, double toX) const override {
        return channels_.Between(fromX, toX);
    }
    double X(std::uint64_t sequence) const override { return channels_.X(sequence); }
    void AppendValues(int channel, SequenceRange range, std::vector<double>& out) const override;

    // The derived channel (0..3) that series channel `channel` stands for; nothing for one of
    // the wrapped series' channels.
    std::optional<std::size_t> DerivedIndex(int channel) const;

  private:
    const ChannelSeries& channels_;
    const DerivedTraces& derived_;
};

}  // namespace tracelet
