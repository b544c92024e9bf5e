/*
 * Checks the series list that views walk: the four raw channels come first, followed by each
 * derived slot that is in use. Each derived series carries its own title, unit, colour, fixed
 * range and held values, all read through DerivedTraces over the same traces and measurement.
 */
#include "measure/DerivedSeries.h"

#include "measure/DerivedTraces.h"
#include "measure/Measurement.h"
#include "measure/TraceSeries.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// CH1..CH4 first, then the derived channels in use in their order (an off slot is skipped), each
// with its own title, unit, colour, range and values.
TEST(DerivedSeriesTest, DerivedChannelsFollowTheFourChannels) {
    ChannelTraces traces;
    traces.SetRingBufferSize(10);
    ChannelConfigs configs = DefaultChannelConfigs();
    Measurement measurement;
    DerivedTraces derived(traces, measurement);
    const TraceSeries channels(traces, configs, measurement);
    const DerivedSeries series(channels, derived);
    // With no derived channel defined, only the four raw channels count.
    EXPECT_EQ(series.Count(), 4);

    DerivedChannels definitions = DefaultDerivedChannels();
    // D1 stays off and is skipped, so D2, D3 and D4 become series 4, 5 and 6.
    definitions[1].Kind = DerivedKind::WordPair;
    definitions[1].Type = PairType::Uint32;
    definitions[1].Title = QStringLiteral("position");
    definitions[2].Kind = DerivedKind::WordPair;
    definitions[2].Type = PairType::Float32;
    definitions[3].Kind = DerivedKind::Expression;
    definitions[3].Expression = QStringLiteral("CH2 - CH1");
    definitions[3].Unit = QStringLiteral("V");
    derived.SetChannels(definitions);
    traces.AddPoint(0, {1, 2, 3, 4});
    traces.AddPoint(1, {-1, 0, 0, 0});

    ASSERT_EQ(series.Count(), 7);
    EXPECT_EQ(series.Title(0), configs[0].Title);
    EXPECT_EQ(series.Title(4), "position");
    EXPECT_EQ(series.Title(5), "D3") << "untitled: its name";
    EXPECT_EQ(series.Unit(6), "V");
    // The colour is taken by slot, 2 for D3, not by series position.
    EXPECT_EQ(series.Rgb(5), kDerivedRgb[2]);
    EXPECT_TRUE(series.Visible(4));
    // A Uint32 pair spans 0 to 2^32 - 1.
    EXPECT_EQ(series.EndValues(4), (std::array<double, 2>{0.0, 4294967295.0}));
    EXPECT_FALSE(series.EndValues(5)) << "a float has no fixed range";
    EXPECT_FALSE(series.EndValues(6)) << "nor has an expression";
    EXPECT_EQ(series.EndValues(1), channels.EndValues(1));

    // D2 pairs CH1 as the low word with CH2 as the high word: {1, 2} gives 0x00020001, and {-1, 0}
    // gives 0x0000FFFF. D4 = CH2 - CH1 gives 1 and then 1, and CH1 gives 1 and then -1.
    std::vector<double> values;
    series.AppendValues(4, series.Held(), values);
    series.AppendValues(6, series.Held(), values);
    series.AppendValues(0, series.Held(), values);
    EXPECT_EQ(values, (std::vector<double>{0x00020001, 0x0000FFFF, 1.0, 1.0, 1.0, -1.0}));
}

}  // namespace
}  // namespace tracelet
