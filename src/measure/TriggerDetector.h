#pragma once

#include "measure/ChannelScaling.h"
#include "measure/TriggerSettings.h"

#include <cmath>
#include <cstdint>
#include <span>

namespace tracelet {

// Finds the level crossings of one channel: its 16-bit words, read and scaled as the channel says,
// or values already in engineering units (a derived channel). For words the level and hysteresis
// are turned into thresholds in word units once, so the pass is a few compares per sample. An edge
// counts only once the signal has been beyond the level by the hysteresis on the other side, which
// keeps noise around the level from re-triggering. The arming state carries over from one Feed to
// the next, so an edge may span two feeds. A value without a number (NaN or infinite) neither arms
// nor fires.
class TriggerDetector {
  public:
    // For words through this scaling.
    void Configure(const TriggerSettings& settings, const ChannelScaling& scaling);
    // For values in engineering units, compared with the level as they are.
    void ConfigureValues(const TriggerSettings& settings);
    // Forgets the arming state: the next edge needs the signal on the other side first.
    void Restart() {
        risingArmed_ = false;
        fallingArmed_ = false;
    }

    // Calls onEvent(sequence) for each edge among the words, the first of which has running
    // number firstSequence.
    template <typename OnEvent>
    void Feed(std::span<const std::int16_t> words, std::uint64_t firstSequence, OnEvent&& onEvent) {
        // The word as the channel reads it (unsigned, a bit-field); a negative slope turns it
        // around so that "above the level" is always "larger".
        Scan(
            words, firstSequence,
            [this](std::int16_t word) { return static_cast<double>(sign_ * reading_.Value(word)); },
            onEvent);
    }
    template <typename OnEvent>
    void Feed(std::span<const double> values, std::uint64_t firstSequence, OnEvent&& onEvent) {
        Scan(
            values, firstSequence,
            [](double value) { return std::isfinite(value) ? value : std::nan(""); }, onEvent);
    }

  private:
    template <typename Item, typename Read, typename OnEvent>
    void Scan(std::span<const Item> items, std::uint64_t firstSequence, const Read& read,
              OnEvent& onEvent) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const double value = read(items[i]);
            if (value < risingArm_) {
                risingArmed_ = true;
            } else if (risingArmed_ && value >= above_) {
                risingArmed_ = false;
                if (reportRising_)
                    onEvent(firstSequence + i);
            }
            if (value >= fallingArm_) {
                fallingArmed_ = true;
            } else if (fallingArmed_ && value < above_) {
                fallingArmed_ = false;
                if (reportFalling_)
                    onEvent(firstSequence + i);
            }
        }
    }
    void SetEdges(const TriggerSettings& settings);
    // Level and hysteresis in the units Scan compares in; also restarts.
    void SetThresholds(double level, double hysteresis);

    // A value is "above" the level from above_ on; a rising edge arms below risingArm_, a falling
    // edge arms from fallingArm_ on.
    double above_ = 0.0;
    double risingArm_ = 0.0;
    double fallingArm_ = 0.0;
    std::int32_t sign_ = 1;
    WordReading reading_;
    bool reportRising_ = true;
    bool reportFalling_ = false;
    bool risingArmed_ = false;
    bool fallingArmed_ = false;
};

}  // namespace tracelet
