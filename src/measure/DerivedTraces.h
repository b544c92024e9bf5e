#pragma once

#include "DerivedEvaluator.h"
#include "TraceStatistics.h"

#include "acquisition/ChannelTraces.h"
#include "acquisition/MinMaxPyramid.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

namespace tracelet {

class Measurement;

// The values of the derived channels for every point the traces hold, kept beside the traces
// and indexed by the same running numbers: the one store the plot and every output read. The
// definitions live in the measurement's settings (so they are saved and loaded with them); a
// change of them, or of a channel's scaling, recomputes the points held.
class DerivedTraces : public QObject, private PointListener {
    Q_OBJECT
  public:
    DerivedTraces(ChannelTraces& traces, Measurement& measurement);
    ~DerivedTraces() override;

    const DerivedChannels& Channels() const;
    void SetChannels(const DerivedChannels& channels);
    bool Defined(std::size_t k) const;

    // NaN when channel k is off or the point is not held.
    double Value(std::size_t k, std::uint64_t sequence) const;
    // The values a point would get, for a point not stored yet.
    std::array<double, kDerivedCount> Evaluate(const SampleValues& words) const;
    // Appends channel k's values of the points in range (all held) to `out`.
    void AppendValues(std::size_t k, SequenceRange range, std::vector<double>& out) const;
    // Least and greatest number among channel k's points numbered begin..end-1 (all held,
    // begin < end), NaN and infinities ignored; empty when there is none. Costs about the logarithm
    // of the stretch.
    Extent<double> MinMax(std::size_t k, std::uint64_t begin, std::uint64_t end) const;

  signals:
    // The definitions changed, or the values were recomputed (a scaling changed).
    void Changed();

  private:
    struct Ring {
        ZeroedArray<double> values;
        MinMaxPyramid<double> summary;
    };

    void PointAdded(double x, const SampleValues& samples) override;
    void PointsAdded(double firstX, const SampleValues& samples, std::uint64_t count) override;

    // Follows the measurement: recompiles and recomputes when definitions or scalings changed.
    void Follow();
    // Rings for the defined channels at the traces' capacity, none for the others.
    void Allocate();
    // Every point held, evaluated afresh in blocks.
    void Recompute();
    std::uint64_t Capacity() const;
    bool AnyDefined() const;
    bool Holds(std::uint64_t sequence) const;
    void Store(std::uint64_t sequence, const std::array<double, kDerivedCount>& values);

    ChannelTraces& traces_;
    Measurement& measurement_;
    DerivedChannels channels_;
    ChannelScalings scalings_;
    DerivedEvaluator evaluator_;
    std::array<Ring, kDerivedCount> rings_;
    std::uint64_t ringCapacity_ = 0;
};

}  // namespace tracelet
