#pragma once

#include "MinMaxPyramid.h"
#include "WordReading.h"

#include <cstdint>

namespace tracelet {

// Smallest and largest sample of a stretch of points, in the order of their values as the
// envelope reads them (WordReading).
struct SampleRange {
    std::int16_t min;
    std::int16_t max;
};

// Min/max pyramid over one trace's ring, so that the plot can draw any span at the cost of its
// pixel width. The pyramid keeps keys (WordReading::Key), whose signed order is the order of the
// values read.
class TraceEnvelope {
  public:
    // Sizes the levels for a ring of `capacity` samples; allocates once.
    void Reserve(std::int32_t capacity) {
        pyramid_.Reserve(capacity > 0 ? static_cast<std::uint64_t>(capacity) : 0);
    }

    // Orders the words by their values as `reading` reads them; the buckets are then stale
    // until every held sample has been appended again.
    void SetReading(const WordReading& reading) { reading_ = reading; }
    const WordReading& Reading() const { return reading_; }

    // Takes the sample with absolute number `sequence` (0, 1, 2, ... since the last Clear).
    void Append(std::uint64_t sequence, std::int16_t word) {
        pyramid_.Append(sequence, reading_.Key(word));
    }

    // Words that read as the least and the greatest value among the samples numbered
    // begin..end-1 (begin < end, all still held). `ring` is the trace's storage, where sample
    // number s sits in slot s modulo `capacity`.
    SampleRange Query(std::uint64_t begin, std::uint64_t end, const std::int16_t* ring,
                      std::uint64_t capacity) const;

    // Takes `count` samples of the same word, numbered first, first + 1, ...: the same buckets as
    // that many Appends, at the cost of the buckets they touch.
    void AppendRepeated(std::uint64_t first, std::uint64_t count, std::int16_t word) {
        pyramid_.AppendRepeated(first, count, reading_.Key(word));
    }

  private:
    MinMaxPyramid<std::int16_t> pyramid_;
    WordReading reading_;
};

}  // namespace tracelet
