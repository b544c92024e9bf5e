/*
 * Checks the plot model and its helpers against worked numbers: how appended points move the axes
 * while tracking, how PlotAxis zooms and clamps, when span signals fire, what ZoomToFit picks, how
 * the cursor reads a trace, that extreme spans stay finite, and how AxisTicks picks its steps.
 * Most tests start from PlotFixture, whose span signals reach the controller, so any span change
 * pauses tracking. The tracking table instead builds a bare model, so only the model's own rules
 * act. Each test sets the axes first, then appends or zooms, then reads Min, Span and the signal
 * spies.
 */
#include "PlotFixture.h"

#include "plot/AxisTicks.h"
#include "plot/CursorValues.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace tracelet {
namespace {

// One append against an axis state, with or without markers (2 pixels each side: on the
// 1000 x 500 data area that is 2 * span / 1000 in X and 2 * span / 500 in Y).
struct TrackingCase {
    const char* what;
    double xMin, xSpan;  // X axis before
    double yMin, ySpan;  // Y axis 0 before
    double x, y;         // the point
    bool markers;
    // Expected X Min and Y axis 0 Min and Span after the append; no row changes the X span, so it
    // is checked against xSpan.
    double wantXMin, wantYMin, wantYSpan;
    // True only where the Y span grows; a move of Min alone keeps the span and sends no
    // YAxisSpanChanged.
    bool wantYSpanSignal;
};

TEST(PlotModelTracking, MovesTheAxesAsTheRulesSay) {
    // Worked rows: 1500 past a 0..1000 view moves Min to 500, which puts the point on the right
    // edge. 300 above -100..100 grows the span to 400 and keeps Min. -300 below drops Min to -300
    // and keeps span 200. With markers the 2-pixel margin is 2 * 1000 / 1000 = 2 in X and 2 * 200
    // / 500 = 0.8 in Y, so X 1000 moves Min to 2 and Y 100 gives span 200.8.
    const TrackingCase cases[] = {
        {"inside", 0, 1000, -100, 200, 500, 50, false, 0, -100, 200, false},
        {"beyond right", 0, 1000, -100, 200, 1500, 0, false, 500, -100, 200, false},
        {"on the right edge", 0, 1000, -100, 200, 1000, 0, false, 0, -100, 200, false},
        {"left of Min", 1000, 1000, -100, 200, 400, 0, false, 400, -100, 200, false},
        {"Y above", 0, 1000, -100, 200, 10, 300, false, 0, -100, 400, true},
        {"Y below", 0, 1000, -100, 200, 10, -300, false, 0, -300, 200, false},
        {"markers, right", 0, 1000, -100, 200, 1000, 0, true, 2, -100, 200, false},
        {"markers, left", 10, 1000, -100, 200, 10, 0, true, 8, -100, 200, false},
        {"markers, Y top", 0, 1000, -100, 200, 10, 100, true, 0, -100, 200.8, true},
        {"markers, Y bottom", 0, 1000, -100, 200, 10, -100, true, 0, -100.8, 200, false},
    };
    for (const TrackingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelTraces traces;
        traces.SetRingBufferSize(100);
        PlotModel model(traces);
        // Three margins and one Y axis band around a 1000 x 500 data area, the same sum
        // SetDataArea uses with one visible Y axis; the asserts confirm the pixel sizes the marker
        // margins rely on.
        model.SetPlotSize(QSize(PlotLayout::kMargin * 3 + PlotLayout::kYAxisBandWidth + 1000,
                                PlotLayout::kMargin * 2 + PlotLayout::kXAxisBandHeight + 500));
        ASSERT_EQ(model.DataArea().width(), 1000);
        ASSERT_EQ(model.DataArea().height(), 500);
        model.SetXMin(c.xMin);
        model.SetXSpan(c.xSpan);
        model.SetYMin(0, c.yMin);
        model.SetYSpan(0, c.ySpan);
        // Created after the axes are set, so only a span change caused by the append is counted.
        QSignalSpy spans(&model, &PlotModel::YAxisSpanChanged);
        // Set before the append, as the margin applies to the point being added.
        traces[0].SetMarkersVisible(c.markers);
        traces[0].AddXY(c.x, c.y);
        EXPECT_DOUBLE_EQ(model.XAxis().Min(), c.wantXMin);
        EXPECT_DOUBLE_EQ(model.XAxis().Span(), c.xSpan);
        EXPECT_DOUBLE_EQ(model.YAxis(0).Min(), c.wantYMin);
        EXPECT_DOUBLE_EQ(model.YAxis(0).Span(), c.wantYSpan);
        EXPECT_EQ(spans.count(), c.wantYSpanSignal ? 1 : 0);
    }
}

// The Ch2YAxis name puts trace 1 on Y axis 1, so only that axis grows. X follows at the default
// span of 50000, and the growth pauses the display through the fixture's wiring.
TEST(PlotModelTracking, FollowsTheTracesOwnAxisAndStopsWhenPaused) {
    PlotFixture f(100);
    f.model.SetYSpan(1, 10);
    f.model.SetYMin(1, 0);
    f.traces[1].SetYAxisName(QStringLiteral("Ch2YAxis"));
    // Resume turns tracking on, so the append below moves the axes.
    f.controller.ToolButton_ResumeClick();
    // 60000 with an X span of 50000 puts Min at 10000; Y axis 1, from 0 with span 10, stretches to
    // span 500 to reach Y 500.
    f.traces[1].AddXY(60000, 500);
    EXPECT_DOUBLE_EQ(f.model.YAxis(1).Span(), 500);
    EXPECT_DOUBLE_EQ(f.model.YAxis(0).Span(), PlotModel::kFullYSpan);
    EXPECT_DOUBLE_EQ(f.model.XAxis().Min(), 10000);
    // The Y span change paused the display through the window's wiring.
    EXPECT_FALSE(f.model.XAxis().TrackingEnabled());
    // Paused, the X axis stays at 10000 although 70000 lies past its right end.
    f.traces[1].AddXY(70000, 900);
    EXPECT_DOUBLE_EQ(f.model.XAxis().Min(), 10000);
    EXPECT_EQ(f.traces[1].GetCount(), 2) << "a paused display still stores points";
}

// The acquisition's X is a 32-bit counter that wraps to 0 after 2^32 frames; the trace goes on
// from its first X, and the view must follow the trace, not the counter.
TEST(PlotModelTracking, FollowsTheTracePastTwoToThe32Frames) {
    PlotFixture f(100);
    // Span 20, so each new point must shift the view for Max to equal the newest X.
    f.model.SetXSpan(20);
    f.controller.ToolButton_ResumeClick();
    // Starts 10 below 2^32, so after 10 points the uint32 counter wraps to 0 and ends at 20 after
    // 30 points.
    std::uint32_t counter = 4294967296u - 10;
    for (int i = 0; i < 30; ++i) {
        f.traces.AddPoint(static_cast<double>(counter++), {});
        // Read back from the trace: the stored X keeps rising past 2^32 while the value passed in
        // restarted at 0.
        const double newest = f.traces[0].GetDataX(f.traces[0].GetCount() - 1);
        ASSERT_EQ(newest, 4294967286.0 + i);
        EXPECT_EQ(f.model.XAxis().Max(), newest) << "point " << i;
    }
    EXPECT_EQ(counter, 20u) << "the counter did wrap";
    // The last of 30 points stands at 2^32 + 19.
    EXPECT_EQ(f.model.XAxis().Max(), 4294967296.0 + 19);
}

// Zoom scales the span by the factor around the centre: 0..1000 at 0.5 becomes span 500 with Min
// 250, which keeps the centre at 500.
TEST(PlotAxis, ZoomKeepsTheCentreAndLimitsHold) {
    struct Case {
        double min, span, factor, wantSpan;
    };
    const Case cases[] = {
        {0, 1000, 0.5, 500},  {-40000, 80000, 2, 160000},
        {10, 3, 0.5, 1.5},    {0, 1e-300, 0.5, 1e-300},  // already at the smallest span
        {0, 1e300, 2, 1e300},                            // already at the largest span
    };
    for (const Case& c : cases) {
        PlotAxis axis(QStringLiteral("a"), c.min, c.span, true);
        const bool changed = axis.Zoom(c.factor);
        EXPECT_DOUBLE_EQ(axis.Span(), c.wantSpan);
        EXPECT_EQ(changed, c.span != c.wantSpan);
        // The tolerance scales with the span, so it fits spans from 1e-300 to 1e300.
        EXPECT_NEAR(axis.Min(), c.min + c.span / 2 - c.wantSpan / 2, std::abs(c.wantSpan) * 1e-12);
    }
    PlotAxis axis(QStringLiteral("a"), 0, 1, true);
    // Min is clamped to 1e300, and a NaN Min is ignored, which keeps the previous value.
    axis.SetMin(5e300);
    EXPECT_EQ(axis.Min(), 1e300);
    axis.SetMin(std::nan(""));
    EXPECT_EQ(axis.Min(), 1e300);
    // A NaN span is refused. A negative span is clamped up to kSmallestSpan and counts as a
    // change; after that, 0 reports no change.
    EXPECT_FALSE(axis.SetSpan(std::nan("")));
    EXPECT_TRUE(axis.SetSpan(-3));
    EXPECT_EQ(axis.Span(), PlotAxis::kSmallestSpan);
    EXPECT_FALSE(axis.SetSpan(0));
}

TEST(PlotModel, SpanChangeIsSignalledOnlyOnARealChange) {
    PlotFixture f;
    QSignalSpy x(&f.model, &PlotModel::XAxisSpanChanged);
    QSignalSpy y(&f.model, &PlotModel::YAxisSpanChanged);
    // SetXMin moves no span, and 50000 and 80000 are the spans the fixture starts with, so none of
    // these three calls signals.
    f.model.SetXMin(123);
    f.model.SetXSpan(50000);
    f.model.SetYSpan(2, 80000);
    EXPECT_EQ(x.count(), 0);
    EXPECT_EQ(y.count(), 0);
    f.model.SetXSpan(100);
    f.model.SetYSpan(2, 10);
    EXPECT_EQ(x.count(), 1);
    ASSERT_EQ(y.count(), 1);
    // The signal's first argument is the index of the Y axis whose span changed, here 2.
    EXPECT_EQ(y.at(0).at(0).toInt(), 2);
}

TEST(PlotModel, ZoomToFitTakesTheVisibleTracesEnds) {
    struct Case {
        const char* what;
        std::array<bool, 4> visible;
        bool clearFirst;
        double wantMin, wantSpan;
    };
    // Trace c holds X 100c .. 100c + 49 (each its own fill); see below.
    const Case cases[] = {
        {"all", {true, true, true, true}, false, 0, 349},
        {"CH2 and CH3", {false, true, true, false}, false, 100, 149},
        {"only CH4", {false, false, false, true}, false, 300, 49},
        {"none visible", {false, false, false, false}, false, 7, 11},
        {"all empty", {true, true, true, true}, true, 7, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotFixture f;
        // Trace t gets X 100t .. 100t + 49, so all four cover 0..349, traces 1 and 2 cover
        // 100..249 (span 149), and trace 3 alone covers 300..349 (span 49).
        for (std::size_t t = 0; t < 4; ++t) {
            for (int i = 0; i < 50; ++i) {
                f.traces[t].AddXY(100.0 * t + i, 0);
            }
            f.traces[t].SetVisible(c.visible[t]);
        }
        if (c.clearFirst) {
            f.traces.Clear();
        }
        // A 7..18 view that must remain when no visible trace has points.
        f.model.SetXMin(7);
        f.model.SetXSpan(11);
        f.model.ZoomToFit();
        EXPECT_EQ(f.model.XAxis().Min(), c.wantMin);
        EXPECT_EQ(f.model.XAxis().Span(), c.wantSpan);
    }
    // A single point has zero width, so ZoomToFit keeps the default span of 50000.
    PlotFixture one;
    one.traces[0].AddXY(5, 1);
    one.model.ZoomToFit();
    EXPECT_EQ(one.model.XAxis().Span(), 50000) << "all points at one X change nothing";
}

TEST(CursorValue, ReadsPointsAndInterpolatesInPixelColumns) {
    ChannelTrace trace;
    trace.SetRingBufferSize(100);
    for (int i = 0; i < 10; ++i) {
        // 1495..1504 hold 0, except 1500 with 100 and 1501 with 200.
        trace.AddXY(1495 + i, i == 5 ? 100 : i == 6 ? 200 : 0);  // 1500 -> 100, 1501 -> 200
    }
    // 1000..2000 over 1000 pixels: one sample per pixel column.
    const XPixelMapping oneToOne{1000, 1000, 40, 1000};
    EXPECT_EQ(TraceValueAt(trace, 1500, oneToOne), 100);
    EXPECT_EQ(TraceValueAt(trace, 1501, oneToOne), 200);
    EXPECT_EQ(TraceValueAt(trace, 1500.5, oneToOne), 100) << "in the column of 1500";
    EXPECT_EQ(TraceValueAt(trace, 1494.9, oneToOne), 0) << "before the first point";
    EXPECT_EQ(TraceValueAt(trace, 1504.1, oneToOne), 0) << "after the last point";
    // 1490..1510 over 1000 pixels: 50 columns per sample, so 1500.5 lies 25 columns left of 1501.
    const XPixelMapping zoomed{1490, 20, 40, 1000};
    // 1500.5 is halfway from 1500 (100) to 1501 (200), giving 150; 1500.2 gives 100 + 0.2 * 100 =
    // 120.
    EXPECT_DOUBLE_EQ(TraceValueAt(trace, 1500.5, zoomed), 150);
    EXPECT_DOUBLE_EQ(TraceValueAt(trace, 1500.2, zoomed), 120);
    ChannelTrace empty;
    // An empty trace reads 0.
    EXPECT_EQ(TraceValueAt(empty, 3, oneToOne), 0);
}

TEST(PlotModel, ExtremesStayFiniteAndBounded) {
    PlotFixture f;
    f.Fill(4294967290LL, 10, [](int, std::int64_t i) { return i % 2 == 0 ? 32767 : -32768; });
    // Ten points from 4294967290 end at 4294967299, and tracking puts X Min one default span of
    // 50000 below that.
    EXPECT_DOUBLE_EQ(f.model.XAxis().Min(), 4294967299.0 - 50000);
    // Tiny, huge, subnormal, near-maximum and negative spans; after each, the cursor, wheel,
    // drag-scroll and drag-zoom paths must keep Min finite and the cursor values non-NaN.
    for (double span : {1e-300, 1e300, 1e-320, 1e308, -1.0}) {
        f.model.SetXSpan(span);
        f.model.SetYSpan(0, span);
        f.model.SetXMin(4294967295.0);
        EXPECT_GE(f.model.XAxis().Span(), PlotAxis::kSmallestSpan);
        EXPECT_LE(f.model.XAxis().Span(), PlotAxis::kLargestSpan);
        f.model.SetCursorPointer(37);
        // The cursor button toggles, so it is pressed only while the cursor is off.
        if (!f.model.GetCursorActive()) {
            f.model.DoButtonClickCursor();
        }
        f.model.ComputeCursorValues();
        EXPECT_FALSE(std::isnan(f.traces[0].CursorX()));
        EXPECT_FALSE(std::isnan(f.traces[0].CursorY()));
        f.model.WheelZoom(3);
        f.model.DragScroll(0.5, 0.5, GestureAxes::Both);
        f.model.DragZoom(-2, 2, GestureAxes::Both);
        EXPECT_TRUE(std::isfinite(f.model.XAxis().Min()));
        EXPECT_TRUE(std::isfinite(f.model.YAxis(0).Min()));
    }
    // 60 zoom-ins must stop at kSmallestSpan, and 2000 zoom-outs must land exactly on
    // kLargestSpan.
    for (int i = 0; i < 60; ++i) {
        f.model.DoButtonClickZoomIn();
    }
    EXPECT_GE(f.model.XAxis().Span(), PlotAxis::kSmallestSpan);
    for (int i = 0; i < 2000; ++i) {
        f.model.DoButtonClickZoomOut();
    }
    EXPECT_EQ(f.model.XAxis().Span(), PlotAxis::kLargestSpan);
}

TEST(AxisTicks, OneTwoFiveStepsWithBoundedCounts) {
    struct Case {
        double min, span;
        int pixels;
        double wantStep;
        std::size_t wantCount;
        const char* firstLabel;
    };
    const Case cases[] = {
        {-40000, 80000, 500, 20000, 5, "-40000"},
        {0, 50000, 1600, 5000, 11, "0"},
        {1000.2, 3, 1200, 0.5, 6, "1000.5"},
        {4294967000, 300, 1600, 20, 16, "4294967000"},
    };
    for (const Case& c : cases) {
        // With 100 as the last argument, 500 pixels allow at most 5 ticks: 80000 / 5 = 16000
        // rounds up to the 1-2-5 step 20000, which gives -40000..40000 in 5 ticks. Likewise 50000
        // / 16 = 3125 becomes 5000 (11 ticks), 3 / 12 = 0.25 becomes 0.5 from 1000.5 (6 ticks),
        // and 300 / 16 = 18.75 becomes 20 (16 ticks).
        const AxisTicks ticks = AxisTicks::For(c.min, c.span, c.pixels, 100);
        EXPECT_DOUBLE_EQ(ticks.step, c.wantStep) << c.min;
        EXPECT_EQ(ticks.values.size(), c.wantCount) << c.min;
        ASSERT_FALSE(ticks.values.empty());
        EXPECT_EQ(ticks.Label(ticks.values.front()), QString::fromLatin1(c.firstLabel));
    }
    // Extreme mins and spans, with 100000 pixels at 1 each, must still stop at kMaxTicks.
    for (double span : {1e300, 1e-300, 1e-200}) {
        for (double min : {-1e300, 1e300, 4294967296.0, 0.0}) {
            const AxisTicks ticks = AxisTicks::For(min, span, 100000, 1);
            EXPECT_LE(ticks.values.size(), static_cast<std::size_t>(AxisTicks::kMaxTicks));
        }
    }
    // A zero-pixel axis gets no ticks.
    EXPECT_TRUE(AxisTicks::For(0, 1000, 0, 100).values.empty());
}

}  // namespace
}  // namespace tracelet
