/*
 * Numbers the series' channels as the wrapped series' channels first, then the defined derived
 * channels in order, and forwards every query to whichever side DerivedIndex picks. The numbering
 * follows DerivedTraces::Defined, so switching a derived channel on or off shifts the numbers of
 * those after it.
 */
#include "DerivedSeries.h"

#include "DerivedTraces.h"

namespace tracelet {

int DerivedSeries::Count() const {
    int count = channels_.Count();
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        count += derived_.Defined(k) ? 1 : 0;
    }
    return count;
}

// With four wrapped channels, D1 off and D2, D3 on, channel 4 gives remaining 0 and so k = 1, and
// channel 5 gives k = 2. The && keeps remaining from counting down at channels that are off.
std::optional<std::size_t> DerivedSeries::DerivedIndex(int channel) const {
    int remaining = channel - channels_.Count();
    if (remaining < 0) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        if (derived_.Defined(k) && remaining-- == 0) {
            return k;
        }
    }
    return std::nullopt;
}

QString DerivedSeries::Title(int channel) const {
    const std::optional<std::size_t> k = DerivedIndex(channel);
    return k ? DerivedTitle(derived_.Channels(), *k) : channels_.Title(channel);
}

QString DerivedSeries::Unit(int channel) const {
    const std::optional<std::size_t> k = DerivedIndex(channel);
    return k ? derived_.Channels()[*k].Unit : channels_.Unit(channel);
}

std::uint32_t DerivedSeries::Rgb(int channel) const {
    const std::optional<std::size_t> k = DerivedIndex(channel);
    return k ? derived_.Channels()[*k].Rgb : channels_.Rgb(channel);
}

bool DerivedSeries::Visible(int channel) const {
    // A derived channel in use is always drawn, whether or not its sources are.
    return DerivedIndex(channel) ? true : channels_.Visible(channel);
}

std::optional<std::array<double, 2>> DerivedSeries::EndValues(int channel) const {
    const std::optional<std::size_t> k = DerivedIndex(channel);
    if (!k) {
        return channels_.EndValues(channel);
    }
    const DerivedChannel& derived = derived_.Channels()[*k];
    // Only word pairs whose type HasFixedRange has fixed ends; every other derived channel gives
    // nothing.
    if (derived.Kind == DerivedKind::WordPair && HasFixedRange(derived.Type)) {
        return PairEndValues(derived.Type);
    }
    return std::nullopt;
}

void DerivedSeries::AppendValues(int channel, SequenceRange range, std::vector<double>& out) const {
    if (const std::optional<std::size_t> k = DerivedIndex(channel)) {
        derived_.AppendValues(*k, range, out);
    } else {
        channels_.AppendValues(channel, range, out);
    }
}

}  // namespace tracelet
