#pragma once

#include <cstdint>
#include <deque>

namespace tracelet {

// Where a run's frame tests failed, as the running numbers of the points that followed them: a
// frame may be missing between such a point and the one before it, so a stretch of points that
// holds both is not evenly sampled. The marks belong to one filling of the traces (see
// ChannelTraces::Clears) and cost a bounded amount: neighbouring marks merge into stretches, the
// closest first, and stretches before the oldest point held are dropped.
class FailedTestMarks {
  public:
    static constexpr std::size_t kMaxStretches = 1024;

    // A test failed before point `sequence` of the traces' filling `clears`; a new filling
    // forgets the marks of the old one.
    void Mark(std::uint64_t clears, std::uint64_t sequence, std::uint64_t oldestHeld);
    // Whether a test failed between two points of begin..end-1 of filling `clears`.
    bool Within(std::uint64_t clears, std::uint64_t begin, std::uint64_t end) const;

    std::size_t Stretches() const { return stretches_.size(); }

  private:
    struct Stretch {
        std::uint64_t first;
        std::uint64_t last;
    };

    void MergeClosest();

    std::uint64_t clears_ = 0;
    std::deque<Stretch> stretches_;  // ascending, apart
};

}  // namespace tracelet
