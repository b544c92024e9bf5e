/*
 * Checks Trigger, which turns fed words into events to display. Words arrive through Feed with the
 * sequence number of their first word, and TakeEvent, Status, Follows and ViewAround are then
 * asked with a clock in milliseconds. MakeTrigger sets the mode and the pre-trigger share, then
 * the screen width that every view spans. The cases cover view placement and completion, holdoff,
 * Single's hold until Arm, Auto's scrolling, Force, views clipped to the oldest held point, and
 * overlapping or gapped feeds.
 */
#include "measure/Trigger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tracelet {
namespace {

// A square wave of the given half period between -100 and 100, starting low: rising edges at
// halfPeriod, 3 * halfPeriod, ...
std::vector<std::int16_t> Square(std::uint64_t length, std::uint64_t halfPeriod) {
    std::vector<std::int16_t> words;
    for (std::uint64_t i = 0; i < length; ++i)
        words.push_back((i / halfPeriod) % 2 == 0 ? -100 : 100);
    return words;
}

// Edge and level keep their TriggerSettings defaults, which the expectations below show report
// Square's rising edges only: 10, 30, and never 20.
Trigger MakeTrigger(TriggerMode mode, double prePercent, std::uint64_t width) {
    TriggerSettings settings;
    settings.Mode = mode;
    settings.PrePercent = prePercent;
    Trigger trigger;
    trigger.Configure(settings, ChannelScaling{});
    trigger.SetScreenWidth(width);
    return trigger;
}

// Begin is the event minus prePercent of the 200-wide view, and the event completes once the fed
// count reaches Begin + 200. At 25 %, 1000 - 50 = 950 and 950 + 200 = 1150; at 90 %, 1000 - 180 =
// 820 and 820 + 200 = 1020.
struct PlacementCase {
    double prePercent;
    std::uint64_t firstComplete;  // fed count at which the event at 1000 becomes available
    std::uint64_t begin;
};

TEST(TriggerTest, AnEventIsShownOnceItsPostTriggerSamplesHaveArrivedWithThePreTriggerBeforeIt) {
    const std::vector<std::int16_t> words = Square(1000, 1000);  // low, then an edge at 1000
    const std::vector<std::int16_t> high(2000, 100);
    const std::vector<PlacementCase> cases = {
        {0.0, 1200, 1000},
        {25.0, 1150, 950},
        {50.0, 1100, 900},
        {90.0, 1020, 820},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.prePercent);
        Trigger trigger = MakeTrigger(TriggerMode::Normal, c.prePercent, 200);
        trigger.Feed(words, 0);
        // This feeds words 1000 up to firstComplete - 2, so the view's last sample, firstComplete
        // - 1, is still missing.
        trigger.Feed(std::span(high).first(c.firstComplete - 1000 - 1), 1000);
        EXPECT_FALSE(trigger.TakeEvent(0)) << "the last post-trigger sample is missing";
        EXPECT_EQ(trigger.Status(0), TriggerStatus::Waiting);
        // Feeding again from 1000 repeats the words already fed and adds only the one missing
        // word.
        trigger.Feed(std::span(high).first(c.firstComplete - 1000), 1000);
        ASSERT_EQ(trigger.TakeEvent(0), 1000u);
        EXPECT_EQ(trigger.Status(0), TriggerStatus::Triggered);
        const TriggerView view = trigger.ViewAround(1000, 0);
        EXPECT_EQ(view.Begin, c.begin);
        EXPECT_EQ(view.End, c.begin + 200);
    }
}

TEST(TriggerTest, EventsComeAtMostOncePerHoldoffAndTheLatestCompleteOneWins) {
    Trigger trigger = MakeTrigger(TriggerMode::Normal, 50.0, 20);
    const std::vector<std::int16_t> words = Square(1000, 10);  // rising at 10, 30, ..., 990
    trigger.Feed(words, 0);
    // 990 shows samples up to 999, all fed: the latest complete one.
    EXPECT_EQ(trigger.TakeEvent(100), 990u);
    // This restarts at 0, so only words 1000..1029 are new; their rising edge at 1010 has its 50 %
    // view, 1000..1019, complete.
    trigger.Feed(Square(1030, 10), 0);
    // Within kHoldoffMs of the event taken at 100 ms nothing is handed out, even though 1010 is
    // ready.
    EXPECT_FALSE(trigger.TakeEvent(100 + Trigger::kHoldoffMs - 1));
    EXPECT_EQ(trigger.TakeEvent(100 + Trigger::kHoldoffMs), 1010u);
    EXPECT_FALSE(trigger.TakeEvent(1000)) << "no new event, the picture stands still";
    EXPECT_FALSE(trigger.Follows(5000)) << "Normal never scrolls by itself";
}

TEST(TriggerTest, SingleHoldsTheFirstEventAfterArmUntilArmedAgain) {
    Trigger trigger = MakeTrigger(TriggerMode::Single, 0.0, 5);
    const std::vector<std::int16_t> words = Square(200, 10);
    trigger.Feed(std::span(words).first(100), 0);
    EXPECT_EQ(trigger.TakeEvent(0), 10u);
    EXPECT_EQ(trigger.Status(0), TriggerStatus::Triggered);
    // All 200 words are fed and a Force is asked for while the event is held; neither the later
    // edges nor the Force reach TakeEvent.
    trigger.Feed(words, 0);
    trigger.Force();
    EXPECT_FALSE(trigger.TakeEvent(10'000)) << "held, the run goes on without it";
    EXPECT_EQ(trigger.Status(10'000), TriggerStatus::Triggered);

    trigger.Arm();
    EXPECT_EQ(trigger.Status(10'000), TriggerStatus::Armed);
    const std::vector<std::int16_t> more = Square(400, 10);
    trigger.Feed(std::span(more).subspan(200), 200);
    // The first edge after Arm, not the ones fed while the view was held.
    EXPECT_EQ(trigger.TakeEvent(10'000), 210u);
    EXPECT_FALSE(trigger.TakeEvent(20'000));
}

TEST(TriggerTest, AutoFollowsWithoutEventsAndShowsThemWhenTheyCome) {
    Trigger trigger = MakeTrigger(TriggerMode::Auto, 50.0, 10);
    EXPECT_TRUE(trigger.Follows(0)) << "no event yet: scroll as without a trigger";
    const std::vector<std::int16_t> flat(100, -100);
    trigger.Feed(flat, 0);
    EXPECT_FALSE(trigger.TakeEvent(500));
    EXPECT_TRUE(trigger.Follows(500));
    EXPECT_EQ(trigger.Status(500), TriggerStatus::Armed);

    const std::vector<std::int16_t> edge(10, 100);
    // The jump at 100 is an edge; at 50 % of width 10 its view is 95 to 104, all fed.
    trigger.Feed(edge, 100);
    EXPECT_EQ(trigger.TakeEvent(600), 100u);
    EXPECT_FALSE(trigger.Follows(600));
    EXPECT_FALSE(trigger.Follows(600 + Trigger::kAutoTimeoutMs - 1));
    // Scrolling resumes exactly kAutoTimeoutMs after the event was taken at 600 ms, and the status
    // returns to Armed.
    EXPECT_TRUE(trigger.Follows(600 + Trigger::kAutoTimeoutMs));
    EXPECT_EQ(trigger.Status(600 + Trigger::kAutoTimeoutMs), TriggerStatus::Armed);
}

TEST(TriggerTest, ForceShowsTheNewestSamplesWithoutAnEdge) {
    Trigger trigger = MakeTrigger(TriggerMode::Normal, 100.0, 50);
    const std::vector<std::int16_t> flat(300, 0);
    trigger.Feed(flat, 0);
    // Constant words never cross, so the event comes only from Force, at the newest fed sample,
    // 299. With 100 % pre-trigger the view begins a full width, 50, before it.
    trigger.Force();
    EXPECT_EQ(trigger.TakeEvent(0), 299u);
    EXPECT_EQ(trigger.ViewAround(299, 0).Begin, 249u);
}

TEST(TriggerTest, AnEventWhosePreTriggerLeftTheRingIsShownFromTheOldestHeldPoint) {
    Trigger trigger = MakeTrigger(TriggerMode::Normal, 50.0, 100);
    const std::vector<std::int16_t> words = Square(200, 40);  // rising at 40, 120
    // Half period 40 gives low 0..39, high 40..79, low 80..119 and high from 120. At 50 % of 100,
    // the event at 120 spans 70..169 and is the latest complete one.
    trigger.Feed(words, 0);
    ASSERT_EQ(trigger.TakeEvent(0), 120u);
    // The ring holds points from 100 on: the view keeps its width and starts there.
    const TriggerView view = trigger.ViewAround(120, 100);
    EXPECT_EQ(view.Event, 120u);
    EXPECT_EQ(view.Begin, 100u);
    EXPECT_EQ(view.End, 200u);
    // Before the start of the run there is nothing either.
    EXPECT_EQ(trigger.ViewAround(40, 0).Begin, 0u);
}

TEST(TriggerTest, WordsFedTwiceCountOnceAndAGapRestartsTheEdgeSearch) {
    Trigger trigger = MakeTrigger(TriggerMode::Normal, 0.0, 1);
    const std::vector<std::int16_t> words = Square(40, 10);  // rising at 10, 30
    trigger.Feed(std::span(words).first(15), 0);
    trigger.Feed(std::span(words).first(25), 0);  // overlaps what was fed
    EXPECT_EQ(trigger.TakeEvent(0), 10u);
    // 25..29 are missing: the low stretch before 30 was not seen whole, so 30 is no edge.
    const std::vector<std::int16_t> high(10, 100);
    trigger.Feed(high, 30);
    EXPECT_FALSE(trigger.TakeEvent(1000));
}

}  // namespace
}  // namespace tracelet
