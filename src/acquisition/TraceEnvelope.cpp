#include "TraceEnvelope.h"

namespace tracelet {

namespace {

void Merge(SampleRange& into, SampleRange part) {
    into.min = std::min(into.min, part.min);
    into.max = std::max(into.max, part.max);
}

}  // namespace

void TraceEnvelope::Reserve(std::int32_t capacity) {
    levels_.clear();
    if (capacity <= 0) {
        return;
    }
    const auto samples = static_cast<std::uint64_t>(capacity);
    for (int shift = kBucketShift; (std::uint64_t{1} << shift) <= samples; shift += kBucketShift) {
        // A window of `samples` consecutive samples touches at most samples / size + 2 buckets;
        // the ring must keep all of them apart.
        const std::uint64_t needed = (samples >> shift) + 2;
        std::uint64_t ringSize = 1;
        while (ringSize < needed) {
            ringSize <<= 1;
        }
        levels_.push_back({shift, ringSize - 1, ZeroedArray<SampleRange>(ringSize)});
    }
}

void TraceEnvelope::AppendRepeated(std::uint64_t first, std::uint64_t count, std::int16_t word) {
    if (count == 0) {
        return;
    }
    const std::int16_t value = reading_.Key(word);
    const std::uint64_t last = first + count - 1;
    for (Level& level : levels_) {
        for (std::uint64_t index = first >> level.shift; index <= last >> level.shift; ++index) {
            SampleRange& bucket = level.buckets[index & level.mask];
            if ((index << level.shift) >= first) {
                // The bucket's first sample is among these: it starts afresh.
                bucket = {value, value};
            } else {
                bucket.min = std::min(bucket.min, value);
                bucket.max = std::max(bucket.max, value);
            }
        }
    }
}

SampleRange TraceEnvelope::Query(std::uint64_t begin, std::uint64_t end, const std::int16_t* ring,
                                 std::uint64_t capacity) const {
    // Merged as keys in signed order, returned as the words they stand for.
    // Seeded empty rather than from the first sample: reading that costs a division and a cache
    // miss per column; the stretch is never empty, so the first merge sets both ends.
    SampleRange result{INT16_MAX, INT16_MIN};
    // Raw samples up to the first boundary of level 0 and after the last one; then, level by
    // level, the partial buckets at both ends, until the remaining middle fits no coarser bucket.
    auto rawPart = [&](std::uint64_t from, std::uint64_t to) {
        std::uint64_t slot = from % capacity;
        for (std::uint64_t s = from; s < to; ++s) {
            const std::int16_t key = reading_.Key(ring[slot]);
            Merge(result, {key, key});
            slot = slot + 1 == capacity ? 0 : slot + 1;
        }
    };
    int unitShift = 0;  // the current pieces are 2^unitShift samples long
    std::size_t levelIndex = 0;
    while (begin < end) {
        const int nextShift = unitShift + kBucketShift;
        const std::uint64_t nextSize = std::uint64_t{1} << nextShift;
        const std::uint64_t alignedBegin = (begin + nextSize - 1) & ~(nextSize - 1);
        const std::uint64_t alignedEnd = end & ~(nextSize - 1);
        const bool canRise = levelIndex < levels_.size() && alignedBegin < alignedEnd;
        const std::uint64_t leftEnd = canRise ? alignedBegin : end;
        const std::uint64_t rightBegin = canRise ? alignedEnd : end;
        if (unitShift == 0) {
            rawPart(begin, leftEnd);
            rawPart(rightBegin, end);
        } else {
            const Level& level = levels_[levelIndex - 1];
            for (std::uint64_t s = begin; s < leftEnd; s += std::uint64_t{1} << unitShift) {
                Merge(result, level.buckets[(s >> unitShift) & level.mask]);
            }
            for (std::uint64_t s = rightBegin; s < end; s += std::uint64_t{1} << unitShift) {
                Merge(result, level.buckets[(s >> unitShift) & level.mask]);
            }
        }
        if (!canRise) {
            break;
        }
        begin = alignedBegin;
        end = alignedEnd;
        unitShift = nextShift;
        ++levelIndex;
    }
    return {reading_.KeyWord(result.min), reading_.KeyWord(result.max)};
}

}  // namespace tracelet
