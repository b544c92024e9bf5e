#include "terminal/OutgoingFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace tracelet {
namespace {

using namespace std::chrono_literals;
using Clock = OutgoingFrame::Clock;

// What the port reports after a frame of ten bytes was handed over, and what must follow.
struct Report {
    enum Kind { Written, Dropped } kind;
    qint64 count;      // bytes reported written (Written)
    QByteArray bytes;  // the bytes to count and log (Written); empty for Dropped
    qint64 dropped;    // bytes that never left (Dropped)
    qint64 unsent;     // afterwards
};

TEST(OutgoingFrameTest, CountsOnlyWhatLeftAndStaysBusyUntilTheWholeFrameHas) {
    const QByteArray frame("0123456789");
    struct Case {
        const char* name;
        std::vector<Report> reports;
    };
    const Case cases[] = {
        {"whole at once", {{Report::Written, 10, "0123456789", 0, 0}}},
        {"in pieces",
         {{Report::Written, 4, "0123", 0, 6},
          {Report::Written, 0, "", 0, 6},
          {Report::Written, 6, "456789", 0, 0}}},
        {"more reported than handed over", {{Report::Written, 25, "0123456789", 0, 0}}},
        {"closed half-way", {{Report::Written, 3, "012", 0, 7}, {Report::Dropped, 0, "", 7, 0}}},
        {"closed before a byte left", {{Report::Dropped, 0, "", 10, 0}}},
        {"finished, then ended",
         {{Report::Written, 10, "0123456789", 0, 0}, {Report::Dropped, 0, "", 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingFrame outgoing;
        EXPECT_TRUE(outgoing.IsIdle());
        outgoing.HandOver(frame, Clock::time_point{});
        EXPECT_FALSE(outgoing.IsIdle());
        EXPECT_EQ(outgoing.Unsent(), 10);
        for (const Report& report : c.reports) {
            if (report.kind == Report::Written) {
                EXPECT_EQ(outgoing.Written(report.count, Clock::time_point{}), report.bytes);
            } else {
                EXPECT_EQ(outgoing.Drop(), report.dropped);
            }
            EXPECT_EQ(outgoing.Unsent(), report.unsent);
            EXPECT_EQ(outgoing.IsIdle(), report.unsent == 0);
        }
        // Reports for a frame that is over count nothing.
        EXPECT_TRUE(outgoing.Written(5, Clock::time_point{}).isEmpty());
    }
}

TEST(OutgoingFrameTest, WaitingRunsFromTheLastBytesThatLeft) {
    const Clock::time_point start{};
    OutgoingFrame outgoing;
    outgoing.HandOver("abcdef", start);
    EXPECT_EQ(outgoing.Waiting(start + 300ms), 300ms);
    outgoing.Written(2, start + 500ms);
    EXPECT_EQ(outgoing.Waiting(start + 1700ms), 1200ms);
    // Nothing new leaving does not restart the wait.
    outgoing.Written(0, start + 1800ms);
    EXPECT_EQ(outgoing.Waiting(start + 2000ms), 1500ms);
}

}  // namespace
}  // namespace tracelet
