/*
 * Answers the ChannelSeries questions for CH1..CH4 by looking each one up by channel index. Titles
 * come from the configuration, units and value conversion from the measurement's scaling, colours
 * from a fixed table, and visibility and words from the traces. Every sequence question (the held
 * range, the X of a point, the points between two X values) is answered from trace 0, and
 * AppendValues applies that numbering to the other channels' traces.
 */
#include "TraceSeries.h"

#include "ChannelColours.h"
#include "Measurement.h"

namespace tracelet {

namespace {

std::size_t Index(int channel) {
    return static_cast<std::size_t>(channel);
}

}  // namespace

QString TraceSeries::Title(int channel) const {
    return configs_[Index(channel)].Title;
}

QString TraceSeries::Unit(int channel) const {
    return measurement_.Scaling(Index(channel)).Unit;
}

std::uint32_t TraceSeries::Rgb(int channel) const {
    return kChannelRgb[Index(channel)];
}

bool TraceSeries::Visible(int channel) const {
    return traces_[Index(channel)].Visible();
}

std::optional<std::array<double, 2>> TraceSeries::EndValues(int channel) const {
    return measurement_.Scaling(Index(channel)).EndValues();
}

SequenceRange TraceSeries::Held() const {
    return {traces_[0].FirstSequence(), traces_[0].AppendedSinceClear()};
}

SequenceRange TraceSeries::Between(double fromX, double toX) const {
    return PointsBetween(traces_[0], fromX, toX);
}

double TraceSeries::X(std::uint64_t sequence) const {
    return traces_[0].SequenceX(sequence);
}

void TraceSeries::AppendValues(int channel, SequenceRange range, std::vector<double>& out) const {
    // An empty or reversed range appends nothing and leaves out as it was.
    if (range.End <= range.Begin) {
        return;
    }
    const ChannelScaling& scaling = measurement_.Scaling(Index(channel));
    out.reserve(out.size() + (range.End - range.Begin));
    // Pieces yields the range as runs of words. Each word goes through the channel's scaling and
    // is appended after whatever out already holds; the reserve above grows out once for the whole
    // range.
    for (const auto piece : traces_[Index(channel)].Pieces(range.Begin, range.End)) {
        for (const std::int16_t word : piece) {
            out.push_back(scaling.Value(word));
        }
    }
}

}  // namespace tracelet
