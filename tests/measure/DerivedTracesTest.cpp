#include "measure/DerivedTraces.h"

#include "acquisition/AcquisitionRun.h"
#include "common/RecordingDialogs.h"
#include "measure/Measurement.h"
#include "serial/SerialPort.h"
#include "target/DemoMemory.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Words whose float pairs are sometimes NaN or infinite, and whose expression is then too.
SampleValues RandomWords(std::mt19937& random) {
    std::uniform_int_distribution<int> word(-32768, 32767);
    SampleValues words{};
    for (auto& w : words) {
        w = static_cast<std::int16_t>(word(random));
    }
    if (random() % 8 == 0) {
        words[1] = static_cast<std::int16_t>(0x7F80 | (random() % 2) * 0x8000);  // inf or NaN
    }
    return words;
}

// D1 the expression, the others off.
DerivedChannels D1Is(const char* expression) {
    DerivedChannels channels = DefaultDerivedChannels();
    channels[0].Kind = DerivedKind::Expression;
    channels[0].Expression = QString::fromLatin1(expression);
    return channels;
}

DerivedChannels FloatPairAndRoot() {
    DerivedChannels channels = DefaultDerivedChannels();
    channels[0].Kind = DerivedKind::WordPair;
    channels[0].FirstChannel = 0;
    channels[0].Type = PairType::Float32;
    channels[2].Kind = DerivedKind::Expression;
    channels[2].Expression = QStringLiteral("sqrt(D1) + CH3");
    return channels;
}

// The rings hold each point's values as the evaluator gives them, for the points the traces
// hold, across the ring's wrap and pre-fill runs; the min/max summary agrees with a brute force
// over any stretch, NaN and infinities ignored.
TEST(DerivedTracesTest, RingAndSummaryAgreeWithABruteForce) {
    ChannelTraces traces;
    traces.SetRingBufferSize(1000);
    Measurement measurement;
    DerivedTraces derived(traces, measurement);
    derived.SetChannels(FloatPairAndRoot());
    std::mt19937 random(3);
    std::vector<SampleValues> added;
    for (int i = 0; i < 3500; ++i) {
        const SampleValues words = RandomWords(random);
        if (i % 700 == 0) {
            const std::uint32_t count = 1 + random() % 300;
            traces.AddRepeatedPoint(static_cast<double>(added.size()), words, count);
            added.insert(added.end(), count, words);
        } else {
            traces.AddPoint(static_cast<double>(added.size()), words);
            added.push_back(words);
        }
    }
    const std::uint64_t end = traces[0].AppendedSinceClear();
    const std::uint64_t begin = traces[0].FirstSequence();
    ASSERT_EQ(end, added.size());
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(derived.Defined(k), k == 0 || k == 2);
        EXPECT_TRUE(std::isnan(derived.Value(k, begin - 1))) << "dropped from the ring";
        EXPECT_TRUE(std::isnan(derived.Value(k, end))) << "not there yet";
        for (std::uint64_t s = begin; s < end; ++s) {
            ASSERT_TRUE(Same(derived.Value(k, s), derived.Evaluate(added[s])[k])) << s;
        }
        std::vector<double> values;
        derived.AppendValues(k, {begin, end}, values);
        ASSERT_EQ(values.size(), end - begin);
        for (std::uint64_t s = begin; s < end; ++s) {
            ASSERT_TRUE(Same(values[s - begin], derived.Value(k, s))) << s;
        }
    }
    for (int query = 0; query < 2000; ++query) {
        const std::uint64_t from = begin + random() % (end - begin);
        const std::uint64_t to = from + 1 + random() % (end - from);
        for (const std::size_t k : {std::size_t{0}, std::size_t{2}}) {
            Extent<double> want = Extent<double>::Empty();
            for (std::uint64_t s = from; s < to; ++s) {
                if (std::isfinite(derived.Value(k, s))) {
                    want.Merge(derived.Value(k, s));
                }
            }
            const Extent<double> got = derived.MinMax(k, from, to);
            ASSERT_TRUE(Same(got.Min, want.Min) && Same(got.Max, want.Max))
                << k << ": " << from << ".." << to;
        }
    }
}

// A new scaling or definition recomputes every point held, and says so.
TEST(DerivedTracesTest, ScalingAndDefinitionChangesRecompute) {
    ChannelTraces traces;
    traces.SetRingBufferSize(100);
    Measurement measurement;
    DerivedTraces derived(traces, measurement);
    DerivedChannels channels = D1Is("CH1 * 2");
    derived.SetChannels(channels);
    EXPECT_EQ(measurement.Settings().Derived, channels) << "kept with the settings";
    for (int i = 0; i < 150; ++i) {
        traces.AddPoint(i, {static_cast<std::int16_t>(i), 0, 0, 0});
    }
    QSignalSpy changed(&derived, &DerivedTraces::Changed);
    ChannelScaling half;
    half.Gain = 0.5;
    measurement.SetScaling(0, half);
    EXPECT_EQ(changed.count(), 1);
    for (std::uint64_t s = 50; s < 150; ++s) {
        ASSERT_EQ(derived.Value(0, s), static_cast<double>(s)) << s;
    }
    EXPECT_EQ(derived.MinMax(0, 50, 150).Max, 149.0);

    channels[0].Expression = QStringLiteral("-CH1");
    derived.SetChannels(channels);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(derived.Value(0, 149), -74.5);
    EXPECT_EQ(derived.MinMax(0, 50, 150).Min, -74.5);

    // A new title changes no value but is news for the views.
    channels[0].Title = QStringLiteral("minus");
    derived.SetChannels(channels);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(derived.Value(0, 149), -74.5);

    // A workspace load replaces the settings whole.
    MeasureSettings loaded;
    loaded.Derived[1].Kind = DerivedKind::WordPair;
    loaded.Derived[1].FirstChannel = 0;
    measurement.SetSettings(loaded);
    EXPECT_FALSE(derived.Defined(0));
    EXPECT_TRUE(std::isnan(derived.Value(0, 149)));
    EXPECT_EQ(derived.Value(1, 149), 149.0);
}

// RUN pre-fills a screen of 50,000 points at once: with a derived channel defined it still
// returns at once (no work per pre-filled point beyond the ring), and the frames come after it.
TEST(DerivedTracesTest, RunWithAWideScreenStaysPrompt) {
    PortSettings settings;
    settings.DevicePath = kDemoDevice;
    settings.BaudRate = 625000;
    RecordingDialogs dialogs;
    ChannelTraces traces;
    traces.SetRingBufferSize(ChannelTrace::kCapacity);
    ChannelConfigs configs = DefaultChannelConfigs();
    configs[0].Address = target::DemoMemory::kCounterAddress;
    LinkMode mode = LinkMode::Checksum;
    SerialPort port(settings, dialogs);
    AcquisitionRun run(traces, configs, port, mode, dialogs);
    Measurement measurement;
    DerivedTraces derived(traces, measurement);
    derived.SetChannels(D1Is("CH1 + 1"));

    constexpr std::uint32_t kWidth = 50000;
    run.SetScreenWidth(kWidth);
    ASSERT_TRUE(run.Start({true, false, false, false}, [] { return true; }));
    EXPECT_EQ(derived.Value(0, 0), 1.0);
    EXPECT_EQ(derived.Value(0, kWidth - 1), 1.0);
    EXPECT_EQ(derived.MinMax(0, 0, kWidth).Max, 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return traces[0].AppendedSinceClear() > kWidth + 100; }));
    run.Stop();
    const std::uint64_t last = traces[0].AppendedSinceClear() - 1;
    EXPECT_EQ(derived.Value(0, last), traces[0].SampleAtSequence(last) + 1.0);
}

}  // namespace
}  // namespace tracelet
