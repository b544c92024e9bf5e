/*
 * Answers min/max over a span of the ring's raw words in key space. Each raw word is mapped
 * through reading_.Key for the pyramid query, and the extent's two ends are turned back into words
 * with KeyWord.
 */
#include "TraceEnvelope.h"

namespace tracelet {

SampleRange TraceEnvelope::Query(std::uint64_t begin, std::uint64_t end, const std::int16_t* ring,
                                 std::uint64_t capacity) const {
    auto rawPart = [&](std::uint64_t from, std::uint64_t to, Extent<std::int16_t>& result) {
        ForEachInRing(ring, capacity, from, to,
                      [&](std::int16_t word) { result.Merge(reading_.Key(word)); });
    };
    const Extent<std::int16_t> keys = pyramid_.Query(begin, end, rawPart);
    return {reading_.KeyWord(keys.Min), reading_.KeyWord(keys.Max)};
}

}  // namespace tracelet
