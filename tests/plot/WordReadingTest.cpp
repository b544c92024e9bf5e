#include "PlotFixture.h"

#include "measure/Measurement.h"
#include "plot/PlotColors.h"
#include "plot/PlotRenderer.h"
#include "plot/TickMarks.h"
#include "plot/YAxisLabels.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

ChannelScaling Unsigned16() {
    ChannelScaling scaling;
    scaling.Signed = false;
    return scaling;
}

ChannelScaling Volts() {
    ChannelScaling scaling;
    scaling.FractionBits = 15;
    scaling.Gain = 3.3;
    scaling.Unit = QStringLiteral("V");
    return scaling;
}

// An unsigned word as the line carries it.
double Word(int unsignedValue) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(unsignedValue));
}

int RedPixels(const QImage& image, QRect within) {
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            count += image.pixelColor(x, y) == PlotColors::Trace(0) ? 1 : 0;
        }
    }
    return count;
}

// "Unsigned 16" channels, one climbing through 32768, are drawn as one rising line on an axis of
// 0..65535, in both ways of drawing (raw points and envelope columns): nothing lands where the
// words would lie read as signed (below zero), and the axis labels rise.
TEST(WordReading, AnUnsignedChannelIsDrawnFromZeroTo65535) {
    for (const double span : {300.0, 20'000.0}) {
        SCOPED_TRACE(span);
        PlotFixture f(30'000);
        Measurement measurement;
        f.model.SetMeasurement(&measurement);
        for (std::size_t c = 0; c < 4; ++c) {
            measurement.SetScaling(c, Unsigned16());
        }
        for (std::size_t c = 1; c < 4; ++c) {
            f.traces[c].SetVisible(false);
        }
        // 30000 up to 35999, a word a sample step at the narrow span, coarser at the wide one.
        const double step = 6000.0 / span;
        f.Fill(0, static_cast<std::int64_t>(span),
               [&](int, std::int64_t i) { return Word(30000 + static_cast<int>(i * step)); });
        f.controller.ToolButton_ZoomAllClick();
        EXPECT_EQ(f.model.FullYRange(0), (YRange{-7232.0, 80000.0}));
        EXPECT_DOUBLE_EQ(f.model.YAxis(0).Min(), -7232.0);
        EXPECT_DOUBLE_EQ(f.model.YAxis(0).Max(), 72768.0);

        QImage image(f.model.PlotSize(), QImage::Format_RGB32);
        QPainter painter(&image);
        PlotRenderer().Paint(painter, f.model, std::nullopt);
        painter.end();
        const QRect area = f.model.DataArea();
        const auto row = [&](double word) {
            return static_cast<int>(area.bottom() - (word + 7232.0) / 80000.0 * area.height());
        };
        EXPECT_GT(
            RedPixels(image, QRect(area.left(), row(37000), area.width(), row(29000) - row(37000))),
            0);
        EXPECT_EQ(RedPixels(image, QRect(area.left(), row(28000), area.width(),
                                         area.bottom() - row(28000) + 1)),
                  0)
            << "no jump to where the words read as signed lie";
    }
    PlotFixture f;
    Measurement measurement;
    measurement.SetScaling(0, Unsigned16());
    f.model.SetMeasurement(&measurement);
    const YAxisLabels labels = YAxisLabels::Of(f.model, 0);
    EXPECT_FALSE(labels.scaling) << "an unsigned word reads as itself";
    const TickMarks ticks = TickMarks::Plain(-7232.0, 80000.0, 500, 40);
    for (std::size_t i = 1; i < ticks.labels.size(); ++i) {
        EXPECT_LT(ticks.labels[i - 1].toDouble(), ticks.labels[i].toDouble());
    }
}

// The cursor reads an unsigned channel between 32767 and 32768 as lying between them, not
// halfway down to -32768; the tracking of a running view takes 65535 without stretching the
// axis (which would pause the display).
TEST(WordReading, CursorAndTrackingReadUnsignedWords) {
    PlotFixture f;
    Measurement measurement;
    f.model.SetMeasurement(&measurement);
    measurement.SetScaling(0, Unsigned16());
    f.Fill(0, 2, [](int, std::int64_t i) { return Word(i == 0 ? 32767 : 32768); });
    f.model.SetXMin(-0.5);
    f.model.SetXSpan(2.0);
    f.controller.ToolButton_CursorClick();
    f.model.SetCursorPointer(50.0);  // X = 0.5
    f.model.ComputeCursorValues();
    EXPECT_GE(f.traces[0].CursorY(), 32767.0);
    EXPECT_LE(f.traces[0].CursorY(), 32768.0);

    for (std::size_t c = 1; c < 4; ++c) {
        measurement.SetScaling(c, Unsigned16());
    }
    PlotFixture running;
    running.model.SetMeasurement(&measurement);
    running.Fill(0, 3, [](int, std::int64_t i) { return Word(i == 1 ? 65535 : 0); });
    EXPECT_TRUE(running.controller.ToolbarState().pauseEnabled) << "still following";
    EXPECT_DOUBLE_EQ(running.model.YAxis(0).Span(), 80000.0);
}

// Traces drawn against one axis share its word scale: the axis reads in a unit only when they
// all read their words alike; a raw channel on CH1's axis turns its labels back into words.
// Given their own axes, each shows its own; a changed word format moves an axis that showed its
// full range to the new one, and leaves a zoomed one alone.
TEST(WordReading, ASharedAxisIsLabelledInCh1sUnitOnlyWhenEveryTraceOnItReadsSo) {
    PlotFixture f;
    Measurement measurement;
    f.model.SetMeasurement(&measurement);
    measurement.SetScaling(0, Volts());
    for (std::size_t c = 2; c < 4; ++c) {
        f.traces[c].SetVisible(false);
    }
    EXPECT_FALSE(YAxisLabels::Of(f.model, 0).scaling) << "CH2 raw on CH1's axis";
    EXPECT_EQ(YAxisLabels::Of(f.model, 0).title, "raw");

    measurement.SetScaling(1, Volts());
    ASSERT_TRUE(YAxisLabels::Of(f.model, 0).scaling) << "both in volts";
    EXPECT_EQ(YAxisLabels::Of(f.model, 0).title, "V");

    measurement.SetScaling(1, Unsigned16());
    f.controller.ShowYAxisforChClick(2, true);
    EXPECT_EQ(YAxisLabels::Of(f.model, 0).title, "V") << "CH1 alone on its axis";
    EXPECT_EQ(YAxisLabels::Of(f.model, 1).title, "raw");
    EXPECT_DOUBLE_EQ(f.model.YAxis(1).Min(), -40000.0) << "CH2 stays where it was drawn";
    EXPECT_DOUBLE_EQ(f.model.YAxis(1).Max(), 72768.0);
    EXPECT_DOUBLE_EQ(f.model.YAxis(0).Max(), 40000.0) << "CH1's axis back to signed words";

    f.controller.ShowYAxisforChClick(2, false);
    EXPECT_DOUBLE_EQ(f.model.YAxis(0).Max(), 72768.0) << "room for CH2's words again";
    f.controller.ToolButton_ZoomInYClick();
    const double zoomed = f.model.YAxis(0).Max();
    measurement.SetScaling(1, ChannelScaling{});
    EXPECT_DOUBLE_EQ(f.model.YAxis(0).Max(), zoomed) << "a zoomed axis keeps the user's view";
}

}  // namespace
}  // namespace tracelet
