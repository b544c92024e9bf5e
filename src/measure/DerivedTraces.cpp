/*
 * Keeps one ring of doubles per defined derived channel, slot for slot with the channel traces'
 * rings (sequence modulo ringCapacity_), plus a summary per ring that answers min/max queries.
 * Points arrive through the point listener and are evaluated as they come; Follow reacts to the
 * measurement's settings and, when values can differ, rebuilds the evaluator, resizes with
 * Allocate and refills every held point with Recompute. Reads give NaN or an empty extent when
 * Holds finds the ring out of step with the traces or the sequence no longer held.
 */
#include "DerivedTraces.h"

#include "Measurement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracelet {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Points evaluated at a time when all held points are recomputed.
constexpr std::uint64_t kRecomputeChunk = 4096;

// What the summary takes: infinities are drawn as gaps like NaN, so they span no axis either.
double Summarised(double value) {
    // The ring keeps the raw value; only the summary sees NaN.
    return std::isfinite(value) ? value : kNaN;
}

// True when the two definitions give the same values; title, unit and colour aside.
bool SameValues(const DerivedChannel& a, const DerivedChannel& b) {
    // Two channels that are both off match whatever their other fields hold.
    if (a.Kind != b.Kind) {
        return false;
    }
    switch (a.Kind) {
        case DerivedKind::Off:
            return true;
        case DerivedKind::WordPair:
            return a.FirstChannel == b.FirstChannel && a.Type == b.Type &&
                   a.HighWordFirst == b.HighWordFirst;
        case DerivedKind::Expression:
            return a.Expression == b.Expression;
    }
    // Reached only for a kind outside the enum's named values.
    return false;
}

}  // namespace

DerivedTraces::DerivedTraces(ChannelTraces& traces, Measurement& measurement)
    : traces_(traces),
      measurement_(measurement),
      channels_(measurement.Settings().Derived),
      scalings_(measurement.Settings().Scalings),
      evaluator_(channels_, scalings_) {
    // The rings are sized and filled before listening, so the first point lands in a ready ring.
    Allocate();
    Recompute();
    traces_.AddPointListener(this);
    connect(&measurement_, &Measurement::Changed, this, &DerivedTraces::Follow);
}

DerivedTraces::~DerivedTraces() {
    traces_.RemovePointListener(this);
}

const DerivedChannels& DerivedTraces::Channels() const {
    return channels_;
}

void DerivedTraces::SetChannels(const DerivedChannels& channels) {
    // The measurement keeps the definitions with the other settings and tells Follow.
    measurement_.SetDerived(channels);
}

bool DerivedTraces::Defined(std::size_t k) const {
    return channels_[k].Defined();
}

bool DerivedTraces::AnyDefined() const {
    return std::any_of(channels_.begin(), channels_.end(),
                       [](const DerivedChannel& c) { return c.Defined(); });
}

// When nothing changed no Changed is emitted; when only titles, units or colours changed, the
// definitions are taken over without recomputing and Changed is still emitted.
void DerivedTraces::Follow() {
    const MeasureSettings& settings = measurement_.Settings();
    if (settings.Derived == channels_ && settings.Scalings == scalings_) {
        return;
    }
    bool sameValues = true;
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        sameValues = sameValues && SameValues(settings.Derived[k], channels_[k]);
    }
    // A scaling reaches only the expressions, but which of them read which channel is the
    // evaluator's business: any change recomputes.
    sameValues = sameValues && settings.Scalings == scalings_;
    channels_ = settings.Derived;
    scalings_ = settings.Scalings;
    if (!sameValues) {
        evaluator_ = DerivedEvaluator(channels_, scalings_);
        Allocate();
        Recompute();
    }
    emit Changed();
}

std::uint64_t DerivedTraces::Capacity() const {
    return static_cast<std::uint64_t>(traces_[0].RingBufferSize());
}

// Undefined channels get empty rings; a ring whose size already fits is kept, not zeroed again.
void DerivedTraces::Allocate() {
    ringCapacity_ = Capacity();
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        Ring& ring = rings_[k];
        const std::uint64_t wanted = channels_[k].Defined() ? ringCapacity_ : 0;
        if (ring.values.size() != wanted) {
            ring.values = ZeroedArray<double>(wanted);
            ring.summary.Reserve(wanted);
        }
    }
}

void DerivedTraces::Recompute() {
    const ChannelTrace& first = traces_[0];
    const std::uint64_t end = first.AppendedSinceClear();
    // end is read first but nothing is done when there is no ring or no channel to fill.
    if (ringCapacity_ == 0 || !AnyDefined()) {
        return;
    }
    for (std::uint64_t begin = first.FirstSequence(); begin < end;) {
        // A chunk never crosses the end of the ring, so each trace's words and each ring's
        // values are one piece.
        const std::uint64_t slot = begin % ringCapacity_;
        // Capacity 10000 and begin 9000: slot 9000, stop = min(end, 13096, 10000) = 10000, so this
        // chunk takes 1000 points and the next begins at slot 0.
        const std::uint64_t stop =
            std::min({end, begin + kRecomputeChunk, begin + (ringCapacity_ - slot)});
        std::array<const std::int16_t*, kChannelCount> words;
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            // The chunk lies within one stretch of the ring, so the first piece covers all of it.
            words[c] = traces_[c].Pieces(begin, stop)[0].data();
        }
        // A null entry tells EvaluateBlock not to write that channel.
        std::array<double*, kDerivedCount> out{};
        for (std::size_t k = 0; k < kDerivedCount; ++k) {
            out[k] = channels_[k].Defined() ? rings_[k].values.data() + slot : nullptr;
        }
        evaluator_.EvaluateBlock(words, stop - begin, out);
        for (std::size_t k = 0; k < kDerivedCount; ++k) {
            if (out[k] != nullptr) {
                for (std::uint64_t s = begin; s < stop; ++s) {
                    rings_[k].summary.Append(s, Summarised(out[k][s - begin]));
                }
            }
        }
        begin = stop;
    }
}

void DerivedTraces::Store(std::uint64_t sequence, const std::array<double, kDerivedCount>& values) {
    // ringCapacity_ must be nonzero; callers return early when it is zero.
    const std::uint64_t slot = sequence % ringCapacity_;
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        if (channels_[k].Defined()) {
            rings_[k].values[slot] = values[k];
            rings_[k].summary.Append(sequence, Summarised(values[k]));
        }
    }
}

void DerivedTraces::PointAdded(double /*x*/, const SampleValues& samples) {
    // The ring size is checked on every point because the traces may have been given a new one
    // since the last.
    if (Capacity() != ringCapacity_) {
        // The traces were given a new ring, which cleared them.
        Allocate();
    }
    if (ringCapacity_ == 0 || !AnyDefined()) {
        return;
    }
    // The new point is the last appended, one below AppendedSinceClear.
    Store(traces_[0].AppendedSinceClear() - 1, evaluator_.Evaluate(samples));
}

void DerivedTraces::PointsAdded(double /*firstX*/, const SampleValues& samples,
                                std::uint64_t count) {
    if (Capacity() != ringCapacity_) {
        Allocate();
    }
    if (ringCapacity_ == 0 || count == 0) {
        return;
    }
    // All count points share the same samples, so one evaluation serves them all.
    const std::array<double, kDerivedCount> values = evaluator_.Evaluate(samples);
    const std::uint64_t end = traces_[0].AppendedSinceClear();
    const std::uint64_t first = end - count;
    // Only the last ring's worth of them stays.
    const std::uint64_t kept = std::max(first, end > ringCapacity_ ? end - ringCapacity_ : 0);
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        if (!channels_[k].Defined()) {
            continue;
        }
        Ring& ring = rings_[k];
        for (std::uint64_t s = kept; s < end; ++s) {
            ring.values[s % ringCapacity_] = values[k];
        }
        ring.summary.AppendRepeated(first, count, Summarised(values[k]));
    }
}

// False while the traces have a new ring size that Allocate has not yet followed, or when the
// sequence is outside the held range.
bool DerivedTraces::Holds(std::uint64_t sequence) const {
    const ChannelTrace& first = traces_[0];
    return ringCapacity_ != 0 && ringCapacity_ == Capacity() && sequence >= first.FirstSequence() &&
           sequence < first.AppendedSinceClear();
}

double DerivedTraces::Value(std::size_t k, std::uint64_t sequence) const {
    if (!channels_[k].Defined() || !Holds(sequence)) {
        return kNaN;
    }
    return rings_[k].values[sequence % ringCapacity_];
}

std::array<double, kDerivedCount> DerivedTraces::Evaluate(const SampleValues& words) const {
    return evaluator_.Evaluate(words);
}

void DerivedTraces::AppendValues(std::size_t k, SequenceRange range,
                                 std::vector<double>& out) const {
    if (range.End <= range.Begin) {
        return;
    }
    const std::uint64_t count = range.End - range.Begin;
    // The held range is contiguous, so checking both ends covers every sequence between.
    if (!channels_[k].Defined() || !Holds(range.Begin) || !Holds(range.End - 1)) {
        out.insert(out.end(), count, kNaN);
        return;
    }
    const double* values = rings_[k].values.data();
    const std::uint64_t slot = range.Begin % ringCapacity_;
    // Copies in two parts where the range wraps: capacity 1000, begin 1950, count 100 gives slot
    // 950, 50 values from the end, then 50 from the start.
    const std::uint64_t head = std::min(count, ringCapacity_ - slot);
    out.insert(out.end(), values + slot, values + slot + head);
    out.insert(out.end(), values, values + (count - head));
}

Extent<double> DerivedTraces::MinMax(std::size_t k, std::uint64_t begin, std::uint64_t end) const {
    if (!channels_[k].Defined() || begin >= end || !Holds(begin) || !Holds(end - 1)) {
        return Extent<double>::Empty();
    }
    const double* values = rings_[k].values.data();
    // The summary asks for raw ring values only for the parts it does not cover itself.
    auto rawPart = [&](std::uint64_t from, std::uint64_t to, Extent<double>& result) {
        ForEachInRing(values, ringCapacity_, from, to, [&](double v) { result.Merge(v); });
    };
    return rings_[k].summary.Query(begin, end, rawPart);
}

}  // namespace tracelet
