#pragma once

#include "ZeroedArray.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace tracelet {

// Smallest and largest of a stretch of values; empty (Min > Max) when it holds none.
template <typename Value>
struct Extent {
    Value Min;
    Value Max;

    // Nothing seen yet: the first merge sets both ends.
    static constexpr Extent Empty() {
        if constexpr (std::numeric_limits<Value>::has_infinity) {
            return {std::numeric_limits<Value>::infinity(),
                    -std::numeric_limits<Value>::infinity()};
        } else {
            return {std::numeric_limits<Value>::max(), std::numeric_limits<Value>::lowest()};
        }
    }
    // A NaN holds no number, so it makes an empty extent.
    static constexpr Extent Of(Value value) {
        return value == value ? Extent{value, value} : Empty();
    }
    bool IsEmpty() const { return Min > Max; }
    // std::min and std::max keep their first argument against a NaN, so a NaN merges as nothing.
    void Merge(Value value) {
        Min = std::min(Min, value);
        Max = std::max(Max, value);
    }
    void Merge(const Extent& part) {
        Min = std::min(Min, part.Min);
        Max = std::max(Max, part.Max);
    }
};

// Calls `use` with the values numbered from..to-1 of a ring where value s sits in slot s modulo
// `capacity`, walking slot by slot: a division per value would cost more than its use.
template <typename Stored, typename Use>
void ForEachInRing(const Stored* ring, std::uint64_t capacity, std::uint64_t from, std::uint64_t to,
                   Use&& use) {
    std::uint64_t slot = from % capacity;
    for (std::uint64_t s = from; s < to; ++s) {
        use(ring[slot]);
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
}

// Min/max pyramid over a ring of values, so that a span of any length is summarised at the cost
// of its logarithm. Level k holds one bucket per 8^(k+1) values. Buckets are addressed by
// absolute running number modulo a power-of-two ring per level, so a value leaving the ring needs
// no work: a bucket is reset when its first value arrives, and a query only ever reads buckets
// that lie wholly inside the values still held.
template <typename Value>
class MinMaxPyramid {
  public:
    static constexpr int kBucketShift = 3;  // 8 values per bucket per level
    using Range = Extent<Value>;

    // Sizes the levels for a ring of `capacity` values; allocates once.
    void Reserve(std::uint64_t capacity) {
        levels_.clear();
        for (int shift = kBucketShift; (std::uint64_t{1} << shift) <= capacity;
             shift += kBucketShift) {
            // A window of `capacity` consecutive values touches at most capacity / size + 2
            // buckets; the ring must keep all of them apart.
            const std::uint64_t needed = (capacity >> shift) + 2;
            std::uint64_t ringSize = 1;
            while (ringSize < needed) {
                ringSize <<= 1;
            }
            levels_.push_back({shift, ringSize - 1, ZeroedArray<Range>(ringSize)});
        }
    }

    // Takes the value with running number `sequence` (0, 1, 2, ... since the ring's last Clear).
    void Append(std::uint64_t sequence, Value value) {
        for (Level& level : levels_) {
            const std::uint64_t bucketSize = std::uint64_t{1} << level.shift;
            Range& bucket = level.buckets[(sequence >> level.shift) & level.mask];
            if ((sequence & (bucketSize - 1)) == 0) {
                bucket = Range::Of(value);
                continue;
            }
            if (value >= bucket.Min && value <= bucket.Max) {
                // The bucket of every coarser level contains this one, so none of them changes.
                return;
            }
            bucket.Merge(value);
        }
    }

    // Takes `count` copies of the same value, numbered first, first + 1, ...: the same buckets
    // as that many Appends, at the cost of the buckets they touch.
    void AppendRepeated(std::uint64_t first, std::uint64_t count, Value value) {
        if (count == 0) {
            return;
        }
        const std::uint64_t last = first + count - 1;
        for (Level& level : levels_) {
            for (std::uint64_t index = first >> level.shift; index <= last >> level.shift;
                 ++index) {
                Range& bucket = level.buckets[index & level.mask];
                if ((index << level.shift) >= first) {
                    // The bucket's first value is among these: it starts afresh.
                    bucket = Range::Of(value);
                } else {
                    bucket.Merge(value);
                }
            }
        }
    }

    // The extent of the values numbered begin..end-1 (all still held). `rawPart(from, to,
    // result)` merges the values from..to-1 one by one from the ring into `result`: the pyramid
    // needs them at both ends, up to the first boundary of its finest level.
    template <typename RawPart>
    Range Query(std::uint64_t begin, std::uint64_t end, RawPart&& rawPart) const {
        Range result = Range::Empty();
        // Raw values up to the first boundary of level 0 and after the last one; then, level by
        // level, the partial buckets at both ends, until the remaining middle fits no coarser
        // bucket.
        int unitShift = 0;  // the current pieces are 2^unitShift values long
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
                rawPart(begin, leftEnd, result);
                rawPart(rightBegin, end, result);
            } else {
                const Level& level = levels_[levelIndex - 1];
                for (std::uint64_t s = begin; s < leftEnd; s += std::uint64_t{1} << unitShift) {
                    result.Merge(level.buckets[(s >> unitShift) & level.mask]);
                }
                for (std::uint64_t s = rightBegin; s < end; s += std::uint64_t{1} << unitShift) {
                    result.Merge(level.buckets[(s >> unitShift) & level.mask]);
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
        return result;
    }

  private:
    struct Level {
        int shift;           // log2 of the values per bucket
        std::uint64_t mask;  // ring size - 1 (a power of two)
        ZeroedArray<Range> buckets;
    };

    std::vector<Level> levels_;
};

}  // namespace tracelet
