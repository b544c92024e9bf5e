#pragma once

#include "ChannelScaling.h"
#include "DerivedChannel.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tracelet {

class DerivedProgram;

// The four derived channels compiled for evaluation: expressions over CH1..CH4 (engineering
// values through the given scalings) and D1..D(k-1), word pairs straight from the words. A
// channel that is off, or whose expression does not compile, gives NaN.
class DerivedEvaluator {
  public:
    DerivedEvaluator();
    DerivedEvaluator(const DerivedChannels& channels, const ChannelScalings& scalings);
    ~DerivedEvaluator();
    DerivedEvaluator(DerivedEvaluator&&) noexcept;
    DerivedEvaluator& operator=(DerivedEvaluator&&) noexcept;

    // Why channel k's expression cannot be evaluated, for the user: muparser's message with its
    // position counted from 1 ("Unexpected token "+" at position 7"); nothing when it compiles
    // or the channel is no expression. Earlier derived channels count as defined when they are
    // not off.
    static std::optional<QString> ExpressionError(const DerivedChannels& channels, std::size_t k);

    std::array<double, kDerivedCount> Evaluate(const SampleValues& words) const;

    // The points numbered 0..count-1, whose words are words[c][i] for channel c: writes the
    // value of derived channel k at point i to out[k][i], for each k whose out[k] is not null.
    // Every defined channel is computed (later ones may use it) whether or not it is written.
    void EvaluateBlock(const std::array<const std::int16_t*, kChannelCount>& words,
                       std::size_t count, const std::array<double*, kDerivedCount>& out) const;

  private:
    DerivedChannels channels_;
    ChannelScalings scalings_;
    std::array<std::unique_ptr<DerivedProgram>, kDerivedCount> programs_;
    // Columns of one block: CH1..CH4 and D1..D4.
    mutable std::vector<double> columns_;
};

}  // namespace tracelet
