/*
 * Checks PlotController, which turns toolbar clicks, mouse moves, double clicks and typed screen
 * widths into changes to the fixture's PlotModel, its traces and a history of views. Each test
 * builds a fresh PlotFixture, calls the handlers as the window would, and reads back axes, trace
 * state, ToolbarState, History and the fixture's dialog messages. The expectations also show the
 * fixture's start: X from 0 spanning 50000, each Y axis spanning 80000, and the cursor pointer at
 * 50.
 */
#include "PlotFixture.h"
#include "measure/Measurement.h"

#include <gtest/gtest.h>

#include <vector>

namespace tracelet {
namespace {

// Snapshots X and all four Y axes as min and span, so views can be compared with those the history
// restores.
PlotView ViewOf(const PlotModel& model) {
    PlotView view;
    view.xMin = model.XAxis().Min();
    view.xSpan = model.XAxis().Span();
    for (int a = 0; a < 4; ++a) {
        view.yMin[static_cast<std::size_t>(a)] = model.YAxis(a).Min();
        view.ySpan[static_cast<std::size_t>(a)] = model.YAxis(a).Span();
    }
    return view;
}

// The pixel whose cursor spot (10 pixels left of the mouse) is `percent` of the data area.
int MouseAtPercent(const PlotModel& model, double percent) {
    // With the data area 1000 pixels wide, 50 % gives left + 10 + 500, the mouse position at which
    // the cursor reads the middle.
    const QRect area = model.DataArea();
    return area.left() + PlotController::kCursorOffsetPixels +
           static_cast<int>(percent * area.width() / 100.0);
}

TEST(PlotController, ButtonStatesFollowPauseResumeCursorAndSelect) {
    PlotFixture f;
    PlotToolbarState start = f.controller.ToolbarState();
    EXPECT_TRUE(start.pauseEnabled && !start.resumeEnabled && start.moveDown && start.decChecked);
    EXPECT_FALSE(start.unZoomEnabled || start.reZoomEnabled || start.cursorDown || start.selDown);

    // Turning the cursor on pauses: Resume lights up and X stops tracking new samples.
    f.controller.ToolButton_CursorClick();
    PlotToolbarState state = f.controller.ToolbarState();
    EXPECT_TRUE(state.cursorDown && state.resumeEnabled && !state.pauseEnabled);
    EXPECT_FALSE(f.model.XAxis().TrackingEnabled());
    f.controller.ToolButton_CursorClick();
    EXPECT_TRUE(f.controller.ToolbarState().resumeEnabled) << "cursor off stays paused";

    f.controller.ToolButton_CursorClick();
    f.controller.ToolButton_SelClick();
    f.controller.ToolButton_ResumeClick();
    state = f.controller.ToolbarState();
    EXPECT_TRUE(state.pauseEnabled && !state.resumeEnabled);
    EXPECT_FALSE(state.cursorDown || state.selDown) << "Resume releases Cursor and Select";
    EXPECT_FALSE(f.model.GetCursorActive() || f.model.SelectMode());
    EXPECT_TRUE(f.model.XAxis().TrackingEnabled() && f.model.YAxis(3).TrackingEnabled());

    f.controller.ToolButton_SelClick();
    EXPECT_TRUE(f.controller.ToolbarState().selDown && f.controller.ToolbarState().resumeEnabled);
    // Zoom Sel and Sel release each other, and Zoom Axis replaces Move as the mouse mode.
    f.controller.ToolButton_ZoomSelClick();
    state = f.controller.ToolbarState();
    EXPECT_TRUE(state.zoomSelDown && !state.selDown);
    f.controller.ToolButton_SelClick();
    state = f.controller.ToolbarState();
    EXPECT_TRUE(state.selDown && !state.zoomSelDown);

    f.controller.ToolButton_ZoomAxisClick();
    EXPECT_TRUE(f.controller.ToolbarState().zoomAxisDown && !f.controller.ToolbarState().moveDown);
    EXPECT_EQ(f.model.GetMouseMode(), MouseMode::Zoom);
}

TEST(PlotController, ZoomFitCentresOneScreenWidth) {
    struct Case {
        double xMin, xSpan;
        std::uint32_t screenWidth;
        double wantMin;
    };
    // The centre, xMin + xSpan / 2, becomes a whole sample, and half the width, rounded down, goes
    // left of it. So 1000.7 gives 1000 and 1000 - 25000 = -24000, while width 5 gives 1000 - 2 =
    // 998. A centre below the int32 range is held at -2147483648 before 50 is subtracted.
    const Case cases[] = {
        {900.7, 200, 50000, -24000},  // centred on 1000.7
        {900.7, 200, 5, 998},         // odd width: c - 2
        {-4e9, 1, 100, -2147483648.0 - 50},
    };
    for (const Case& c : cases) {
        PlotFixture f;
        f.model.SetXMin(c.xMin);
        f.model.SetXSpan(c.xSpan);
        f.model.SetYSpan(3, 7);
        // Markers are on before Zoom Fit. All three cases expect them off afterwards, even at
        // width 5, below the 500 at which the timer shows them.
        f.traces[2].SetMarkersVisible(true);
        // Resumed first, so the resumeEnabled check below shows that Zoom Fit itself pauses.
        f.controller.ToolButton_ResumeClick();
        f.controller.ToolButton_ZoomFitClick(c.screenWidth);
        EXPECT_EQ(f.model.XAxis().Min(), c.wantMin);
        EXPECT_EQ(f.model.XAxis().Span(), c.screenWidth);
        for (int a = 0; a < 4; ++a) {
            EXPECT_EQ(f.model.YAxis(a).Min(), -40000);
            EXPECT_EQ(f.model.YAxis(a).Span(), 80000);
        }
        EXPECT_FALSE(f.traces[2].MarkersVisible());
        EXPECT_TRUE(f.controller.ToolbarState().resumeEnabled);
        EXPECT_TRUE(f.controller.ToolbarState().unZoomEnabled);
    }
}

TEST(PlotController, ZoomAllShowsVisibleTracesAndResetsY) {
    PlotFixture f(100'000);
    // Every channel gets 80000 points from 0, so X then spans the first to the last, 0 to 79999.
    f.Fill(0, 80'000, [](int c, std::int64_t i) { return c * 100 + i % 7; });
    f.traces[2].SetVisible(false);
    f.traces[3].SetVisible(false);
    // Y axis 0 is changed here to show that Zoom All sets it back to 80000.
    f.model.SetYSpan(0, 100);
    f.controller.ToolButton_ZoomAllClick();
    EXPECT_EQ(f.model.XAxis().Min(), 0);
    EXPECT_EQ(f.model.XAxis().Span(), 79'999);
    EXPECT_EQ(f.model.YAxis(0).Span(), 80000);
}

TEST(PlotController, ZoomButtonsActOnTheRightAxes) {
    PlotFixture f;
    f.controller.ShowYAxisforChClick(2, true);  // Ch2YAxis shown, Ch3YAxis and Ch4YAxis hidden
    // Zoom In Y halves the shown Y axes, 80000 to 40000, and leaves X and the hidden axes alone.
    f.controller.ToolButton_ZoomInYClick();
    EXPECT_EQ(f.model.YAxis(0).Span(), 40000);
    EXPECT_EQ(f.model.YAxis(1).Span(), 40000);
    EXPECT_EQ(f.model.YAxis(2).Span(), 80000) << "hidden Y axes keep their range";
    EXPECT_EQ(f.model.XAxis().Span(), 50000);
    f.controller.ToolButton_ZoomInClick();
    EXPECT_EQ(f.model.XAxis().Span(), 25000);
    EXPECT_EQ(f.model.YAxis(0).Span(), 20000);
    EXPECT_EQ(f.model.YAxis(2).Span(), 40000) << "Zoom In acts on hidden axes too";
    // Zoom In had made X 12500..37500; Zoom Out X doubles the span about its centre, 25000, back
    // to 0..50000. Each of the three clicks adds one view to the history.
    f.controller.ToolButton_ZoomOutXClick();
    EXPECT_EQ(f.model.XAxis().Span(), 50000);
    EXPECT_EQ(f.model.XAxis().Min(), 0) << "about the centre, 25000";
    EXPECT_EQ(f.controller.History().HistoryDepth(), 3);
}

TEST(PlotController, UnZoomAndReZoomWalkTheHistory) {
    PlotFixture f;
    const PlotView first = ViewOf(f.model);
    f.controller.ToolButton_ZoomInClick();
    const PlotView zoomed = ViewOf(f.model);
    f.controller.ToolButton_UnZoomClick();
    EXPECT_EQ(ViewOf(f.model), first);
    EXPECT_FALSE(f.controller.ToolbarState().unZoomEnabled);
    EXPECT_TRUE(f.controller.ToolbarState().reZoomEnabled);
    f.controller.ToolButton_ReZoomClick();
    EXPECT_EQ(ViewOf(f.model), zoomed);
    EXPECT_FALSE(f.controller.ToolbarState().reZoomEnabled);
    EXPECT_TRUE(f.controller.ToolbarState().unZoomEnabled);

    // X in twice, Un Zoom twice, Y out: the new view goes after the three held.
    PlotFixture g;
    const PlotView v0 = ViewOf(g.model);
    g.controller.ToolButton_ZoomInXClick();
    const PlotView v1 = ViewOf(g.model);
    g.controller.ToolButton_ZoomInXClick();
    const PlotView v2 = ViewOf(g.model);
    g.controller.ToolButton_UnZoomClick();
    g.controller.ToolButton_UnZoomClick();
    EXPECT_EQ(ViewOf(g.model), v0);
    // A new view after un-zooming keeps the views ahead instead of dropping them. The view
    // reached, v0, is stored after v2, so walking back gives v0, v2, v1, v0.
    g.controller.ToolButton_ZoomOutYClick();
    EXPECT_EQ(g.controller.History().HistoryDepth(), 4);
    std::vector<PlotView> walk;
    while (g.controller.ToolbarState().unZoomEnabled) {
        g.controller.ToolButton_UnZoomClick();
        walk.push_back(ViewOf(g.model));
    }
    EXPECT_EQ(walk, (std::vector<PlotView>{v0, v2, v1, v0}));
}

TEST(PlotController, TwentyOneZoomsKeepTheLatestViews) {
    PlotFixture f;
    std::vector<PlotView> views{ViewOf(f.model)};  // views[k]: after k zooms
    for (int k = 0; k < 21; ++k) {
        f.controller.ToolButton_ZoomInXClick();
        views.push_back(ViewOf(f.model));
    }
    std::vector<PlotView> back;
    while (f.controller.ToolbarState().unZoomEnabled) {
        f.controller.ToolButton_UnZoomClick();
        back.push_back(ViewOf(f.model));
    }
    // The history keeps 20 views, so after 21 zooms views[0] and views[1] are gone. Nineteen steps
    // back from views[21] reach views[2], and 19 steps forward return to views[21].
    ASSERT_EQ(back.size(), 19u);
    EXPECT_EQ(back.front(), views[20]);
    EXPECT_EQ(back.back(), views[2]);
    std::vector<PlotView> forward;
    while (f.controller.ToolbarState().reZoomEnabled) {
        f.controller.ToolButton_ReZoomClick();
        forward.push_back(ViewOf(f.model));
    }
    ASSERT_EQ(forward.size(), 19u);
    EXPECT_EQ(forward.front(), views[3]);
    EXPECT_EQ(forward.back(), views[21]);

    f.controller.ResetViewHistory();
    const PlotToolbarState state = f.controller.ToolbarState();
    EXPECT_FALSE(state.unZoomEnabled || state.reZoomEnabled);
    EXPECT_EQ(ViewOf(f.model), views[21]) << "emptying the history keeps the view";
}

TEST(PlotController, MarkersFollowTheSpanOnTheTimerAndAfterHistorySteps) {
    PlotFixture f;
    // The timer shows markers only below a span of 500: 499 shows them and 500 hides them.
    for (double span : {499.0, 500.0, 10.0, 50000.0}) {
        f.model.SetXSpan(span);
        f.controller.Timer1Timer();
        for (const ChannelTrace& trace : f.traces) {
            EXPECT_EQ(trace.MarkersVisible(), span < 500) << span;
        }
    }
    f.model.SetXSpan(400);
    // Zoom In X followed by Un Zoom restores span 400, and the markers follow it without a timer
    // tick.
    f.controller.ToolButton_ZoomInXClick();
    f.controller.ToolButton_UnZoomClick();
    EXPECT_TRUE(f.traces[3].MarkersVisible());
    f.controller.ToolButton_ZoomAllClick();
    EXPECT_FALSE(f.traces[0].MarkersVisible());
}

TEST(PlotController, ScreenWidthEntry) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> want;
    };
    const Case cases[] = {
        {"25000", 25000u}, {"0x100", 256u}, {" $10", 16u},      {"2147483647", 2147483647u},
        {"abc", {}},       {"", {}},        {"0", {}},          {"-5", {}},
        {"25000 ", {}},    {"1e5", {}},     {"2147483648", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlotFixture f;
        f.model.SetXMin(1234);
        const std::optional<std::uint32_t> got =
            f.controller.Edit5Exit(QString::fromLatin1(c.text));
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(f.model.XAxis().Min(), 1234) << "the left edge stays";
        // A valid width pauses and sets the span. An invalid one leaves span 50000 and tracking,
        // and shows one message. Neither records a view.
        if (c.want) {
            EXPECT_EQ(f.model.XAxis().Span(), static_cast<double>(*c.want));
            EXPECT_TRUE(f.controller.ToolbarState().resumeEnabled);
            EXPECT_TRUE(f.dialogs.Messages().empty());
        } else {
            EXPECT_EQ(f.model.XAxis().Span(), 50000);
            EXPECT_TRUE(f.controller.ToolbarState().pauseEnabled);
            EXPECT_EQ(f.dialogs.MessageTexts(),
                      QStringList{QStringLiteral("Invalid Screen Width")});
        }
        EXPECT_EQ(f.controller.History().HistoryDepth(), 0);
    }
}

TEST(PlotController, FormatReadout) {
    struct Case {
        std::int32_t value;
        const char* dec;
        const char* hex;
    };
    for (const Case& c :
         {Case{-1, "-1", "FFFF"}, Case{255, "255", "00FF"}, Case{-32768, "-32768", "8000"},
          Case{-5, "-5", "FFFB"}, Case{0, "0", "0000"}, Case{100, "100", "0064"}}) {
        EXPECT_EQ(FormatReadout(c.value, DisplayFormat::Dec), QString::fromLatin1(c.dec));
        EXPECT_EQ(FormatReadout(c.value, DisplayFormat::Hex), QString::fromLatin1(c.hex));
    }
}

TEST(PlotController, MouseMoveSnapsTheCursorAndWritesVisibleReadouts) {
    PlotFixture f;
    // Points start at sample 1495: offset 5 (sample 1500) holds 100 and offset 6 holds 200 on
    // every channel except index 3, which holds -5 throughout.
    f.Fill(1495, 10, [](int c, std::int64_t i) {
        const int y = i == 5 ? 100 : i == 6 ? 200 : 0;
        return c == 3 ? -5 : y;
    });
    f.model.SetXMin(1000);
    f.model.SetXSpan(1000);

    // Cursor off since start: zeros.
    std::optional<ReadoutTexts> texts = f.controller.iPlotMouseMove(MouseAtPercent(f.model, 50));
    ASSERT_TRUE(texts);
    for (const auto& text : *texts) {
        EXPECT_EQ(text, QStringLiteral("0"));
    }

    f.controller.ToolButton_CursorClick();
    f.traces[1].SetVisible(false);
    const int mouse = f.model.DataArea().left() + 510;  // 10 pixels right of the middle
    // X runs 1000..2000 over 1000 pixels, so the cursor spot at pixel 500 is sample 1500 and
    // pointer 50 %.
    texts = f.controller.iPlotMouseMove(mouse);
    ASSERT_TRUE(texts);
    EXPECT_EQ(f.model.CursorPointer(), 50);
    EXPECT_EQ(f.traces[0].CursorX(), 1500);
    EXPECT_EQ((*texts)[0], QStringLiteral("100"));
    EXPECT_FALSE((*texts)[1]) << "a hidden channel keeps its readout";
    EXPECT_EQ((*texts)[3], QStringLiteral("-5"));

    f.controller.Hex1Click();
    EXPECT_TRUE(f.controller.ToolbarState().hexChecked);
    texts = f.controller.iPlotMouseMove(mouse + 1);  // 1500.5 rounds to sample 1501
    EXPECT_EQ(f.traces[0].CursorX(), 1501);
    EXPECT_EQ((*texts)[0], QStringLiteral("00C8"));
    EXPECT_EQ((*texts)[3], QStringLiteral("FFFB"));

    // Past the right edge the cursor stops at the edge.
    f.controller.iPlotMouseMove(mouse + 5000);
    // The pointer is clamped to 100 % of the data area.
    EXPECT_EQ(f.model.CursorPointer(), 100);
}

// A scaled channel's Dec readout is its engineering value with the unit, to the decimals one
// step of its word needs (10 bar over Q15: about 0.3 mbar a step); Hex keeps the word.
TEST(PlotController, ScaledChannelsReadInEngineeringValues) {
    PlotFixture f;
    // -16384 in Q15 is -0.5, which times 10 bar gives -5 bar; in hex the same word is C000.
    f.Fill(1495, 10, [](int c, std::int64_t) { return c == 0 ? -16384 : 7; });
    f.model.SetXMin(1000);
    f.model.SetXSpan(1000);
    ChannelScaling pressure;
    pressure.FractionBits = 15;
    pressure.Gain = 10.0;
    pressure.Unit = QStringLiteral("bar");
    Measurement measurement;
    measurement.SetScaling(0, pressure);
    f.model.SetMeasurement(&measurement);
    f.controller.ToolButton_CursorClick();
    const int mouse = f.model.DataArea().left() + 510;

    std::optional<ReadoutTexts> texts = f.controller.iPlotMouseMove(mouse);
    ASSERT_TRUE(texts);
    EXPECT_EQ((*texts)[0], QStringLiteral("-5.0000 bar"));
    EXPECT_EQ((*texts)[1], QStringLiteral("7")) << "an unscaled channel reads as before";
    f.controller.Hex1Click();
    texts = f.controller.iPlotMouseMove(mouse);
    EXPECT_EQ((*texts)[0], QStringLiteral("C000"));
}

TEST(PlotController, MouseMoveWithoutDataAreaChangesNothing) {
    PlotFixture f;
    f.model.SetPlotSize(QSize(10, 10));
    f.controller.ToolButton_CursorClick();
    // A 10 by 10 plot leaves no data area, so the move returns nothing and the pointer keeps its
    // start value, 50.
    EXPECT_FALSE(f.controller.iPlotMouseMove(5));
    EXPECT_EQ(f.model.CursorPointer(), 50);
}

TEST(PlotController, DoubleClickMeasuresIntervalsWithTheCursorOn) {
    PlotFixture f;
    f.model.SetXMin(1000);
    f.model.SetXSpan(1000);
    f.controller.ToolButton_CursorClick();
    struct Step {
        int sample;
        const char* shows;
    };
    // The first mark shows its sample; each later one shows the distance from the previous mark:
    // 1450 - 1200 = 250 and 1300 - 1450 = -150.
    for (const Step& step : {Step{1200, "1200"}, Step{1450, "250"}, Step{1300, "-150"}}) {
        // With X at 1000..2000, sample 1200 lies at 20 % of the area.
        f.controller.iPlotMouseMove(MouseAtPercent(f.model, (step.sample - 1000) / 10.0));
        EXPECT_EQ(f.controller.iPlotDblClick(50000), QString::fromLatin1(step.shows));
        EXPECT_EQ(f.controller.IntervalMark(), step.sample);
        if (step.sample == 1200) {
            EXPECT_FALSE(f.controller.IntervalMarks()) << "one mark is no stretch yet";
        }
    }
    // Measurements take the stretch between the last two marks while the cursor is on.
    EXPECT_EQ(f.controller.IntervalMarks(), (std::pair<double, double>(1450, 1300)));
    f.controller.ToolButton_CursorClick();
    EXPECT_FALSE(f.controller.IntervalMarks());
    // With the cursor off, a double click returns nothing and runs Zoom Fit with the given width,
    // 200, while the last mark stays.
    EXPECT_FALSE(f.controller.iPlotDblClick(200));
    EXPECT_EQ(f.model.XAxis().Span(), 200) << "cursor off: Zoom Fit";
    EXPECT_EQ(f.controller.IntervalMark(), 1300);
}

TEST(PlotController, ShowYAxisForCh3KeepsTheTraceInPlace) {
    PlotFixture f;
    f.controller.ToolButton_ZoomInYClick();
    // Only Y axis 0 is moved; until Ch3's own axis is shown, its trace is drawn on Ch1YAxis.
    f.model.SetYMin(0, -1234);
    // Showing Ch3YAxis gives it Ch1YAxis's range, -1234 spanning 40000, so the trace stays where
    // it was. It records no view, leaving only the Zoom In Y in the history.
    f.controller.ShowYAxisforChClick(3, true);
    EXPECT_EQ(f.traces[2].YAxisName(), QStringLiteral("Ch3YAxis"));
    EXPECT_TRUE(f.model.YAxis(2).Visible());
    EXPECT_EQ(f.model.YAxis(2).Min(), -1234);
    EXPECT_EQ(f.model.YAxis(2).Span(), 40000);
    EXPECT_EQ(f.controller.History().HistoryDepth(), 1) << "records no view";
    f.controller.ToolButton_ZoomInYClick();
    EXPECT_EQ(f.model.YAxis(2).Span(), 20000) << "zooms with the shown axes";
    // Hiding the axis puts trace index 2 back on Ch1YAxis.
    f.controller.ShowYAxisforChClick(3, false);
    EXPECT_EQ(f.traces[2].YAxisName(), QStringLiteral("Ch1YAxis"));
    EXPECT_FALSE(f.model.YAxis(2).Visible());
}

}  // namespace
}  // namespace tracelet
