#include "measure/TriggerDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace tracelet {
namespace {

std::vector<std::uint64_t> EventsOf(const std::vector<std::int16_t>& words,
                                    const TriggerSettings& settings,
                                    const ChannelScaling& scaling = {},
                                    std::size_t feedLength = 0) {
    TriggerDetector detector;
    detector.Configure(settings, scaling);
    std::vector<std::uint64_t> events;
    const std::size_t step = feedLength == 0 ? words.size() : feedLength;
    for (std::size_t first = 0; first < words.size(); first += step) {
        const std::size_t length = std::min(step, words.size() - first);
        detector.Feed(std::span(words).subspan(first, length), first,
                      [&](std::uint64_t sequence) { events.push_back(sequence); });
    }
    return events;
}

// Low for 10, high for 10, from sample 0: rising at 10, 30, falling at 20, 40.
std::vector<std::int16_t> Square(int periods, std::int16_t low, std::int16_t high) {
    std::vector<std::int16_t> words;
    for (int p = 0; p < periods; ++p) {
        words.insert(words.end(), 10, low);
        words.insert(words.end(), 10, high);
    }
    return words;
}

// Starts at 0 going up: crosses 0 rising at every period and falling at every half period.
std::vector<std::int16_t> Sine(int periods, int period, double amplitude) {
    std::vector<std::int16_t> words;
    for (int i = 0; i < periods * period; ++i) {
        words.push_back(static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2.0 * std::numbers::pi * i / period))));
    }
    return words;
}

struct EdgeCase {
    const char* name;
    TriggerEdge edge;
    std::vector<std::uint64_t> squareEvents;
    std::vector<std::uint64_t> sineEvents;
};

TEST(TriggerDetectorTest, EachEdgeModeFindsItsCrossingsOfStepsAndSines) {
    const std::vector<EdgeCase> cases = {
        {"rising", TriggerEdge::Rising, {10, 30, 50}, {100, 200}},
        {"falling", TriggerEdge::Falling, {20, 40}, {51, 151, 251}},
        {"either", TriggerEdge::Either, {10, 20, 30, 40, 50}, {51, 100, 151, 200, 251}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TriggerSettings settings;
        settings.Edge = c.edge;
        settings.Level = 0.0;
        // The step's first low stretch starts at the level's low side; no edge at sample 0.
        EXPECT_EQ(EventsOf(Square(3, -100, 100), settings), c.squareEvents);
        // The sine starts at exactly the level, so its first rise is not an edge: it was never
        // below. A sample at exactly the level counts as above it.
        EXPECT_EQ(EventsOf(Sine(3, 100, 1000.0), settings), c.sineEvents);
    }
}

TEST(TriggerDetectorTest, EdgesSpanningTwoFeedsAreFoundOnce) {
    TriggerSettings settings;
    settings.Edge = TriggerEdge::Either;
    settings.Level = 5.0;
    settings.Hysteresis = 2.0;
    const std::vector<std::int16_t> words = Square(4, 0, 10);
    const std::vector<std::uint64_t> whole = EventsOf(words, settings);
    ASSERT_EQ(whole, (std::vector<std::uint64_t>{10, 20, 30, 40, 50, 60, 70}));
    for (std::size_t feed : {1u, 3u, 7u, 10u, 19u}) {
        SCOPED_TRACE(feed);
        EXPECT_EQ(EventsOf(words, settings, {}, feed), whole);
    }
}

TEST(TriggerDetectorTest, HysteresisKeepsNoiseAroundTheLevelFromRetriggering) {
    // A slow ramp up and down through the level with +-20 of noise on it; the hysteresis is
    // wider than the noise's peak to peak, as a user sets it.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-20, 20);
    std::vector<std::int16_t> words;
    for (int i = 0; i < 2000; ++i)
        words.push_back(static_cast<std::int16_t>(i - 1000 + noise(random)));
    for (int i = 2000; i > 0; --i)
        words.push_back(static_cast<std::int16_t>(i - 1000 + noise(random)));

    TriggerSettings settings;
    settings.Edge = TriggerEdge::Either;
    settings.Level = 0.0;
    EXPECT_GT(EventsOf(words, settings).size(), 2u) << "without hysteresis the noise re-triggers";

    settings.Hysteresis = 50.0;
    const std::vector<std::uint64_t> events = EventsOf(words, settings);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(static_cast<double>(events[0]), 1000.0, 20.0);
    EXPECT_NEAR(static_cast<double>(events[1]), 3000.0, 20.0);
}

TEST(TriggerDetectorTest, TheLevelIsInEngineeringUnitsAndANegativeGainTurnsTheSignalAround) {
    // Engineering value = -0.5 * word + 100: word 0 is 100, word 400 is -100.
    ChannelScaling scaling;
    scaling.Gain = -0.5;
    scaling.Offset = 100.0;
    const std::vector<std::int16_t> words = Square(2, 0, 400);  // value 100, -100, 100, -100

    TriggerSettings settings;
    settings.Level = 0.0;
    settings.Hysteresis = 10.0;
    settings.Edge = TriggerEdge::Rising;
    EXPECT_EQ(EventsOf(words, settings, scaling), (std::vector<std::uint64_t>{20}));
    settings.Edge = TriggerEdge::Falling;
    EXPECT_EQ(EventsOf(words, settings, scaling), (std::vector<std::uint64_t>{10, 30}));
    // Beyond what the signal reaches in engineering units: no edge.
    settings.Level = -150.0;
    EXPECT_TRUE(EventsOf(words, settings, scaling).empty());
}

TEST(TriggerDetectorTest, UnsignedWordsCompareAsUnsigned) {
    // 0x7000 and 0x9000: signed the second is negative, unsigned it is the larger.
    const std::vector<std::int16_t> words =
        Square(2, 0x7000, static_cast<std::int16_t>(static_cast<std::uint16_t>(0x9000)));
    ChannelScaling scaling;
    scaling.Signed = false;
    TriggerSettings settings;
    settings.Level = 0x8000;
    settings.Edge = TriggerEdge::Rising;
    EXPECT_EQ(EventsOf(words, settings, scaling), (std::vector<std::uint64_t>{10, 30}));
    // Read as signed, the same words fall through the level 0 where unsigned they rise.
    settings.Level = 0.0;
    EXPECT_EQ(EventsOf(words, settings), (std::vector<std::uint64_t>{20}));
    settings.Edge = TriggerEdge::Falling;
    EXPECT_EQ(EventsOf(words, settings), (std::vector<std::uint64_t>{10, 30}));
}

// A bit-field channel triggers on its field, whatever the other bits of its word do: here the
// field (bits 4..6, unsigned) steps 1 -> 6 -> 1 while the bits around it flip the other way.
TEST(TriggerDetectorTest, BitFieldsTriggerOnTheirBits) {
    const std::vector<std::int16_t> words =
        Square(2, static_cast<std::int16_t>((0x7F8F & ~0x0070) | (1 << 4)),
               static_cast<std::int16_t>(0x0000 | (6 << 4)));
    ChannelScaling scaling;
    scaling.Signed = false;
    scaling.BitShift = 4;
    scaling.BitWidth = 3;
    TriggerSettings settings;
    settings.Level = 3.5;
    settings.Edge = TriggerEdge::Rising;
    EXPECT_EQ(EventsOf(words, settings, scaling), (std::vector<std::uint64_t>{10, 30}));
}

// A derived channel triggers on its own values: the level as it stands, hysteresis in its units,
// and a value without a number (NaN or infinite: a float word pair mid-update) neither arms nor
// fires.
TEST(TriggerDetectorTest, ValuesTriggerOnTheLevelAsItStandsAndSkipNaN) {
    TriggerSettings settings;
    settings.Edge = TriggerEdge::Either;
    settings.Level = 0.25;
    settings.Hysteresis = 0.1;
    const std::vector<double> values{0.0,  0.3,  NAN, 0.2, 0.14,     0.26,      0.5, 0.16,
                                     0.14, 0.36, 0.0, NAN, INFINITY, -INFINITY, 1.0};
    TriggerDetector detector;
    detector.ConfigureValues(settings);
    std::vector<std::uint64_t> events;
    const std::span<const double> all(values);
    const auto collect = [&](std::uint64_t sequence) { events.push_back(sequence); };
    detector.Feed(all.first(4), 100, collect);
    detector.Feed(all.subspan(4), 104, collect);
    // Rising at 0.3 (armed by 0.0); 0.2 is not below 0.15 and arms nothing, 0.14 does, so 0.26
    // rises; 0.5 arms falling and 0.16 falls; 0.14 arms, 0.36 rises and arms falling, 0.0 falls
    // and arms rising; the infinities do nothing, and 1.0 rises.
    EXPECT_EQ(events, (std::vector<std::uint64_t>{101, 105, 107, 109, 110, 114}));
}

}  // namespace
}  // namespace tracelet
