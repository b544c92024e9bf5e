#pragma once

#include "TraceStatistics.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tracelet {

// The channels as the analysis views (spectrum, XY) read them: a name, a unit, a colour and
// engineering values by running number. CH1..CH4 are channels 0..3; derived channels, when
// defined, follow them. Every channel holds the same running numbers, those of the traces.
class ChannelSeries {
  public:
    virtual ~ChannelSeries() = default;

    virtual int Count() const = 0;
    virtual QString Title(int channel) const = 0;
    // Empty when the values are plain numbers without a unit.
    virtual QString Unit(int channel) const = 0;
    virtual std::uint32_t Rgb(int channel) const = 0;  // 0xRRGGBB
    // Drawn on the plot.
    virtual bool Visible(int channel) const = 0;
    // The engineering values of the lowest and the highest word the channel can hold (its full
    // scale); nothing when it has no fixed range (an expression).
    virtual std::optional<std::array<double, 2>> EndValues(int channel) const = 0;

    // Running numbers of the points held.
    virtual SequenceRange Held() const = 0;
    // The points held whose X lies between the two bounds (inclusive, either order).
    virtual SequenceRange Between(double fromX, double toX) const = 0;
    virtual double X(std::uint64_t sequence) const = 0;
    // Appends the engineering values of the points in range (all held) to `out`; NaN where the
    // channel has no number (a float word pair caught mid-update).
    virtual void AppendValues(int channel, SequenceRange range, std::vector<double>& out) const = 0;
};

// A channel as axes and legends name it: its title, and its unit in brackets when it has one.
inline QString ChannelLabel(const ChannelSeries& series, int channel) {
    const QString unit = series.Unit(channel);
    return unit.isEmpty() ? series.Title(channel)
                          : QStringLiteral("%1 [%2]").arg(series.Title(channel), unit);
}

}  // namespace tracelet
