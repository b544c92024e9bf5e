#include "acquisition/FailedTestMarks.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// A mark at p lies between points p - 1 and p: a range holds it only when it holds both.
TEST(FailedTestMarksTest, ARangeHoldsAMarkOnlyAroundIt) {
    FailedTestMarks marks;
    marks.Mark(1, 100, 0);
    marks.Mark(1, 100, 0);  // the next failed test of the same lost frame
    marks.Mark(1, 250, 0);
    EXPECT_EQ(marks.Stretches(), 2u);
    const struct {
        std::uint64_t begin;
        std::uint64_t end;
        bool within;
    } cases[] = {{0, 100, false},   {100, 200, false}, {99, 101, true},    {0, 1000, true},
                 {101, 250, false}, {249, 251, true},  {251, 1000, false}, {100, 100, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(marks.Within(1, c.begin, c.end), c.within) << c.begin << ".." << c.end;
    }
    EXPECT_FALSE(marks.Within(2, 0, 1000)) << "other traces: none of these marks";
    marks.Mark(2, 500, 0);
    EXPECT_FALSE(marks.Within(2, 0, 400)) << "a new filling forgets the old marks";
    EXPECT_TRUE(marks.Within(2, 400, 501));
}

// A noisy line marks without end: the record stays bounded, drops what the traces dropped, and
// a merged stretch never leaves a marked range unmarked.
TEST(FailedTestMarksTest, StaysBoundedAndNeverLosesAMark) {
    FailedTestMarks marks;
    for (std::uint64_t p = 10; p < 100000; p += 7) {
        marks.Mark(1, p, 0);
    }
    EXPECT_LE(marks.Stretches(), FailedTestMarks::kMaxStretches);
    for (std::uint64_t p = 10; p < 100000; p += 7 * 97) {
        EXPECT_TRUE(marks.Within(1, p - 1, p + 1)) << p;
    }
    EXPECT_FALSE(marks.Within(1, 0, 10));
    marks.Mark(1, 200000, 150000);
    EXPECT_EQ(marks.Stretches(), 1u) << "marks before the oldest point held are dropped";
    EXPECT_FALSE(marks.Within(1, 0, 150000));
}

}  // namespace
}  // namespace tracelet
