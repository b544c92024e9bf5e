#pragma once

#include "WordReading.h"
#include "ZeroedArray.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tracelet {

// Smallest and largest sample of a stretch of points, in the order of their values as the
// envelope reads them (WordReading).
struct SampleRange {
    std::int16_t min;
    std::int16_t max;
};

// Min/max pyramid over one trace's ring, so that the plot can draw any span at the cost of its
// pixel width. Level k holds one bucket per 8^(k+1) samples. Buckets are addressed by absolute
// sample number (counted from the trace's last Clear) modulo a power-of-two ring per level, so a
// sample leaving the trace's ring needs no work: a bucket is reset when its first sample arrives,
// and a query only ever reads buckets that lie wholly inside the points still held.
class TraceEnvelope {
  public:
    static constexpr int kBucketShift = 3;  // 8 samples per bucket per level

    // Sizes the levels for a ring of `capacity` samples; allocates once.
    void Reserve(std::int32_t capacity);

    // Orders the words by their values as `reading` reads them; the buckets are then stale
    // until every held sample has been appended again.
    void SetReading(const WordReading& reading) { reading_ = reading; }
    const WordReading& Reading() const { return reading_; }

    // Takes the sample with absolute number `sequence` (0, 1, 2, ... since the last Clear).
    void Append(std::uint64_t sequence, std::int16_t word) {
        // The buckets keep keys, whose signed order is the order of the values read.
        const std::int16_t value = reading_.Key(word);
        for (Level& level : levels_) {
            const std::uint64_t bucketSize = std::uint64_t{1} << level.shift;
            SampleRange& bucket = level.buckets[(sequence >> level.shift) & level.mask];
            if ((sequence & (bucketSize - 1)) == 0) {
                bucket = {value, value};
                continue;
            }
            if (value >= bucket.min && value <= bucket.max) {
                // The bucket of every coarser level contains this one, so none of them changes.
                return;
            }
            bucket.min = std::min(bucket.min, value);
            bucket.max = std::max(bucket.max, value);
        }
    }

    // Words that read as the least and the greatest value among the samples numbered
    // begin..end-1 (begin < end, all still held). `ring` is the trace's storage, where sample
    // number s sits in slot s modulo `capacity`.
    SampleRange Query(std::uint64_t begin, std::uint64_t end, const std::int16_t* ring,
                      std::uint64_t capacity) const;

    // Takes `count` samples of the same word, numbered first, first + 1, ...: the same buckets as
    // that many Appends, at the cost of the buckets they touch.
    void AppendRepeated(std::uint64_t first, std::uint64_t count, std::int16_t word);

    int LevelCount() const { return static_cast<int>(levels_.size()); }

  private:
    struct Level {
        int shift;           // log2 of the samples per bucket
        std::uint64_t mask;  // ring size - 1 (a power of two)
        ZeroedArray<SampleRange> buckets;
    };

    std::vector<Level> levels_;
    WordReading reading_;
};

}  // namespace tracelet
