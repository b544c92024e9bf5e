#include "acquisition/ChannelTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tracelet {
namespace {

// The words of least and greatest value as the trace reads them (signed, unsigned, a bit-field).
SampleRange BruteForce(const ChannelTrace& trace, std::uint64_t begin, std::uint64_t end) {
    SampleRange range{trace.SampleAtSequence(begin), trace.SampleAtSequence(begin)};
    for (std::uint64_t s = begin; s < end; ++s) {
        const std::int16_t word = trace.SampleAtSequence(s);
        if (trace.ReadWord(word) < trace.ReadWord(range.min)) {
            range.min = word;
        }
        if (trace.ReadWord(word) > trace.ReadWord(range.max)) {
            range.max = word;
        }
    }
    return range;
}

// Random stretches of every length class (single samples up to the whole ring) against a
// plain scan, checked after each batch of appends so that partial buckets, the unfinished bucket
// and the wrapped ring are all met.
void ExpectEnvelopeMatches(ChannelTrace& trace, std::mt19937& random, int queries) {
    const std::uint64_t first = trace.FirstSequence();
    const std::uint64_t end = trace.AppendedSinceClear();
    const std::uint64_t count = end - first;
    for (int q = 0; q < queries; ++q) {
        const std::uint64_t maxLength = std::uint64_t{1}
                                        << std::uniform_int_distribution<int>(0, 21)(random);
        const std::uint64_t length =
            std::uniform_int_distribution<std::uint64_t>(1, std::min(maxLength, count))(random);
        const std::uint64_t begin =
            first + std::uniform_int_distribution<std::uint64_t>(0, count - length)(random);
        const SampleRange expected = BruteForce(trace, begin, begin + length);
        const SampleRange got = trace.MinMax(begin, begin + length);
        // Compared as read: many words read as one value of a bit-field.
        ASSERT_EQ(trace.ReadWord(got.min), trace.ReadWord(expected.min))
            << "stretch " << begin << "+" << length;
        ASSERT_EQ(trace.ReadWord(got.max), trace.ReadWord(expected.max))
            << "stretch " << begin << "+" << length;
    }
}

// Also while the words read as unsigned, where 32767 and 32768 are neighbours and -1 is the
// largest word, and as bit-fields, whose order is no order of the words: switched with points
// held, the envelope follows at once.
TEST(TraceEnvelope, MatchesBruteForceAcrossRingWrapAndClear) {
    for (std::int32_t capacity : {1, 7, 8, 9, 100, 4096, 5000, 70'001}) {
        SCOPED_TRACE(capacity);
        std::mt19937 random(static_cast<unsigned>(capacity));
        ChannelTrace trace;
        trace.SetRingBufferSize(capacity);
        std::uniform_int_distribution<int> sample(-32768, 32767);
        std::uniform_int_distribution<int> batch(1, capacity / 3 + 2);
        double x = 0;
        // Random walks give long monotone stretches, where stale buckets would show.
        int walk = 0;
        for (int round = 0; round < 40; ++round) {
            if (round == 25) {
                trace.Clear();
            }
            if (round == 10) {
                trace.SetWordReading({false});
            } else if (round == 16) {
                trace.SetWordReading({true, 3, 5});
            } else if (round == 21) {
                trace.SetWordReading({false, 9, 7});
            } else if (round == 33) {
                trace.SetWordReading({});
            }
            const int n = batch(random);
            for (int i = 0; i < n; ++i) {
                walk = std::clamp(walk + sample(random) / 64, -32768, 32767);
                trace.AddXY(x++, round % 2 == 0 ? walk : sample(random));
            }
            ExpectEnvelopeMatches(trace, random, 60);
        }
    }
}

TEST(TraceEnvelope, FullRingOfOneAndAHalfMillionKeepsASingleSpike) {
    ChannelTrace trace;
    trace.SetRingBufferSize(ChannelTrace::kCapacity);
    const std::int64_t total = ChannelTrace::kCapacity + 123'457;  // wrapped
    const std::int64_t spikeAt = 1'000'003;
    for (std::int64_t i = 0; i < total; ++i) {
        trace.AddXY(static_cast<double>(i), i == spikeAt ? 32767.0 : (i % 2 == 0 ? 5 : -5));
    }
    const SampleRange all = trace.MinMax(trace.FirstSequence(), trace.AppendedSinceClear());
    EXPECT_EQ(all.max, 32767);
    EXPECT_EQ(all.min, -5);
    const SampleRange around = trace.MinMax(spikeAt - 900, spikeAt + 1);
    EXPECT_EQ(around.max, 32767);
    const SampleRange after = trace.MinMax(spikeAt + 1, trace.AppendedSinceClear());
    EXPECT_EQ(after.max, 5);
}

TEST(ChannelTrace, SampleBySequenceFollowsTheRingAndAxisIndexFollowsTheName) {
    ChannelTrace trace;
    trace.SetRingBufferSize(5);
    for (int i = 0; i < 12; ++i) {
        trace.AddXY(100 + i, i * 10);
    }
    ASSERT_EQ(trace.GetCount(), 5);
    for (std::int32_t index = 0; index < 5; ++index) {
        EXPECT_EQ(trace.SampleAtSequence(trace.FirstSequence() + index), trace.Sample(index));
        EXPECT_EQ(trace.SequenceX(trace.FirstSequence() + index), trace.GetDataX(index));
    }
    EXPECT_EQ(trace.GetDataX(0), 107.0);

    struct Case {
        const char* name;
        int index;
    };
    for (const Case& c : {Case{"Ch3YAxis", 2}, Case{"Ch1YAxis", 0}, Case{"Ch4YAxis", 3},
                          Case{"Other", -1}, Case{"Ch2YAxis", 1}}) {
        trace.SetYAxisName(QString::fromLatin1(c.name));
        EXPECT_EQ(trace.YAxisIndex(), c.index) << c.name;
    }
}

}  // namespace
}  // namespace tracelet
