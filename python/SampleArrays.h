#pragma once

#include "acquisition/ChannelTraces.h"
#include "measure/ChannelScaling.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <optional>
#include <vector>

namespace tracelet::python {

// Every point of a run as it arrives, in growing columns, so that the arrays are made at once
// at the end instead of one Python object per sample.
class PointColumns : public PointListener {
  public:
    void PointAdded(double x, const SampleValues& samples) override;
    std::size_t Size() const { return X.size(); }
    // Room for `count` points, so that a long capture does not copy its columns as they grow.
    void Reserve(std::size_t count);
    // The oldest `count` points, taken out; the rest stay.
    PointColumns Take(std::size_t count);

    std::vector<double> X;
    std::array<std::vector<std::int16_t>, kChannelCount> Words;
};

// A channel as the caller named it: the key ("demo_response", 0x2000, "2000"), the link's
// channel slot it was given, and how its words read.
struct NamedChannel {
    pybind11::object Key;
    std::size_t Slot = 0;
    ChannelScaling Scaling;
};

// The result of capture, stream and record, as Python sees it.
class Samples {
  public:
    Samples(const PointColumns& points, const std::vector<NamedChannel>& channels);

    pybind11::array X() const { return x_; }
    // x times the period, or None while no period is known.
    pybind11::object T() const;
    pybind11::dict Channels() const;
    // The words of a channel as given to capture: int16, or uint16 when its scaling reads
    // them unsigned.
    pybind11::array Get(const pybind11::object& key) const;
    // The engineering values of a channel (float64) through its scaling.
    pybind11::array Values(const pybind11::object& key) const;
    std::size_t Size() const { return size_; }

    std::uint64_t FailedTests = 0;
    double FramesPerSecond = 0;
    std::optional<double> Period;
    QString PeriodSource;  // "typed", "stated" or "measured"
    std::optional<int> TriggerIndex;
    QString Summary;

  private:
    std::size_t Find(const pybind11::object& key) const;

    std::size_t size_ = 0;
    pybind11::array_t<double> x_;
    std::vector<NamedChannel> channels_;
    std::vector<pybind11::array> words_;
};

}  // namespace tracelet::python
