#pragma once

#include "measure/ChannelScaling.h"
#include "measure/TriggerSettings.h"

#include <cstdint>
#include <span>

namespace tracelet {

// Finds the level crossings of one channel's words. The level and hysteresis are turned into
// integer word thresholds once, so the pass over the words is a few integer compares per sample.
// An edge counts only once the signal has been beyond the level by the hysteresis on the other
// side, which keeps noise around the level from re-triggering. The arming state carries over from
// one Feed to the next, so an edge may span two feeds.
class TriggerDetector {
  public:
    void Configure(const TriggerSettings& settings, const ChannelScaling& scaling);
    // Forgets the arming state: the next edge needs the signal on the other side first.
    void Restart() {
        risingArmed_ = false;
        fallingArmed_ = false;
    }

    // Calls onEvent(sequence) for each edge among the words, the first of which has running
    // number firstSequence.
    template <typename OnEvent>
    void Feed(std::span<const std::int16_t> words, std::uint64_t firstSequence, OnEvent&& onEvent) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::int32_t word = words[i];
            // The word as the channel reads it (unsigned, a bit-field); a negative slope turns
            // it around so that "above the level" is always "larger".
            const std::int32_t value = sign_ * reading_.Value(word);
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

  private:
    // A value is "above" the level from above_ on; a rising edge arms below risingArm_, a falling
    // edge arms from fallingArm_ on. Values that can never be reached disable the detector.
    std::int32_t above_ = 0;
    std::int32_t risingArm_ = 0;
    std::int32_t fallingArm_ = 0;
    std::int32_t sign_ = 1;
    WordReading reading_;
    bool reportRising_ = true;
    bool reportFalling_ = false;
    bool risingArmed_ = false;
    bool fallingArmed_ = false;
};

}  // namespace tracelet
