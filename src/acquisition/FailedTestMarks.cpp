#include "FailedTestMarks.h"

#include <limits>

namespace tracelet {

void FailedTestMarks::Mark(std::uint64_t clears, std::uint64_t sequence, std::uint64_t oldestHeld) {
    if (clears != clears_) {
        clears_ = clears;
        stretches_.clear();
    }
    // A mark before the oldest point held tells of no stretch any more.
    while (!stretches_.empty() && stretches_.front().last <= oldestHeld) {
        stretches_.pop_front();
    }
    if (!stretches_.empty() && stretches_.back().last >= sequence) {
        return;  // the tests of one lost frame fail one after another
    }
    stretches_.push_back({sequence, sequence});
    if (stretches_.size() > kMaxStretches) {
        MergeClosest();
    }
}

void FailedTestMarks::MergeClosest() {
    // A merged stretch claims a mark between its ends that may not be there: a range is then
    // marked without cause, never left unmarked.
    std::size_t closest = 0;
    std::uint64_t smallest = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t i = 0; i + 1 < stretches_.size(); ++i) {
        const std::uint64_t gap = stretches_[i + 1].first - stretches_[i].last;
        if (gap < smallest) {
            smallest = gap;
            closest = i;
        }
    }
    stretches_[closest].last = stretches_[closest + 1].last;
    stretches_.erase(stretches_.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
}

bool FailedTestMarks::Within(std::uint64_t clears, std::uint64_t begin, std::uint64_t end) const {
    if (clears != clears_) {
        return false;
    }
    // A mark at p lies between p - 1 and p: inside when begin < p < end.
    for (const Stretch& stretch : stretches_) {
        if (stretch.first < end && stretch.last > begin) {
            return true;
        }
    }
    return false;
}

}  // namespace tracelet
