/*
 * Drives PlotWidget with synthetic mouse and wheel events and checks PlotRenderer's output pixel
 * by pixel. WidgetFixture puts a shown widget on the PlotFixture model and connects Clicked and
 * BeforeZoomBox to the controller, so a click pauses and an applied zoom box lands in the history.
 * Its helpers send events straight to the widget with sendEvent. Renderer checks paint into images
 * first filled with green, at device pixel ratios of 1, 1.25 and 2, and count colours inside
 * rectangles derived from the model's data area in device pixels.
 */
#include "PlotFixture.h"

#include "plot/DevicePixels.h"
#include "plot/PlotColors.h"
#include "plot/PlotRenderer.h"
#include "plot/PlotWidget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace tracelet {
namespace {

// The widget on a fixture, connected as the main window connects it.
struct WidgetFixture : PlotFixture {
    WidgetFixture() : PlotFixture(10'000), widget(model) {
        widget.resize(1000, 500);
        widget.show();  // a hidden widget hears of its resizes only when shown
        QObject::connect(&widget, &PlotWidget::Clicked, &controller, &PlotController::iPlotClick);
        QObject::connect(&widget, &PlotWidget::BeforeZoomBox, &controller,
                         &PlotController::iPlotBeforeZoomBox);
    }

    void Mouse(QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Buttons held are none on a release and the given button otherwise, so a move sent with
        // Qt::NoButton carries no held button; the press-without-release check below relies on
        // that.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, position, widget.mapToGlobal(position), button, held, modifiers);
        // sendEvent delivers synchronously, so the model has changed by the time Mouse returns.
        QApplication::sendEvent(&widget, &event);
    }
    void Drag(QPoint from, std::initializer_list<QPoint> path,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Press at `from`, move with the left button to each point, then release at the last
        // point, or at `from` when the path is empty.
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        QPoint last = from;
        for (QPoint point : path) {
            Mouse(QEvent::MouseMove, point, Qt::LeftButton, modifiers);
            last = point;
        }
        Mouse(QEvent::MouseButtonRelease, last, Qt::LeftButton, modifiers);
    }
    void Wheel(int angle) {
        const QPoint position = model.DataArea().center();
        // A vertical angle delta at the data area's centre; 120 is one wheel notch in Qt's units.
        QWheelEvent event(position, widget.mapToGlobal(position), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
    }
    QPoint Centre() const { return model.DataArea().center(); }

    PlotWidget widget;
};

TEST(PlotWidget, DragInScrollModeMovesTheRangesAndClickPauses) {
    WidgetFixture f;
    QSignalSpy clicks(&f.widget, &PlotWidget::Clicked);
    const QRect area = f.model.DataArea();
    const QPoint c = f.Centre();
    // Ends a quarter width right and half the height up, through an intermediate point, so the
    // drag spans several moves.
    f.Drag(c, {c + QPoint(area.width() / 10, 0), c + QPoint(area.width() / 4, -area.height() / 2)});
    // Moving right by a quarter of the width shifts the 50000 span left by 12500; the tolerance is
    // one pixel's worth of X.
    EXPECT_NEAR(f.model.XAxis().Min(), -50000.0 / 4, 50000.0 / area.width());
    // Dragging up by half the height lowers Y Min by half of 80000, from -40000 to -80000.
    EXPECT_NEAR(f.model.YAxis(0).Min(), -40000 - 80000 / 2.0, 80000.0 / area.height());
    EXPECT_EQ(f.model.XAxis().Span(), 50000);
    // A drag still ends in one Clicked, which makes the controller pause and enable Resume.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(f.controller.ToolbarState().resumeEnabled);
}

TEST(PlotWidget, DragInZoomModeDividesTheSpansAndShiftLocksTheFirstDirection) {
    WidgetFixture f;
    f.controller.ToolButton_ZoomAxisClick();
    const QRect area = f.model.DataArea();
    const QPoint c = f.Centre();
    f.Drag(c, {c + QPoint(area.width(), 0)});  // d = 1 to the right
    // A drag of d widths divides the span by 10^(d / 4): 50000 / 10^0.25 ≈ 28117, with the centre
    // kept at 25000 and Y untouched.
    EXPECT_NEAR(f.model.XAxis().Span(), 50000 / std::pow(10.0, 0.25), 1e-6);
    EXPECT_NEAR(f.model.XAxis().Min() + f.model.XAxis().Span() / 2, 25000, 1e-6);
    EXPECT_EQ(f.model.YAxis(0).Span(), 80000);

    const double xSpan = f.model.XAxis().Span();
    // With Shift, the first 4-pixel move upward fixes the direction, so the later half-width move
    // right leaves X alone and only d = 0.5 upward counts.
    f.Drag(c, {c + QPoint(0, -4), c + QPoint(area.width() / 2, -area.height() / 2)},
           Qt::ShiftModifier);  // first upwards: the Y axes alone
    EXPECT_EQ(f.model.XAxis().Span(), xSpan);
    EXPECT_NEAR(f.model.YAxis(0).Span(), 80000 / std::pow(10.0, 0.5 / 4), 1e-6);
    // Every Y axis zooms: axis 3 by the same factor as axis 0.
    EXPECT_NEAR(f.model.YAxis(3).Span(), 80000 / std::pow(10.0, 0.5 / 4), 1e-6);
}

TEST(PlotWidget, WheelScrollsOrZoomsWithoutAClick) {
    WidgetFixture f;
    QSignalSpy clicks(&f.widget, &PlotWidget::Clicked);
    // One notch scrolls by 5 % of each span: X Min 0 + 2500, Y Min -40000 + 4000.
    f.Wheel(120);
    EXPECT_DOUBLE_EQ(f.model.XAxis().Min(), 2500);
    EXPECT_DOUBLE_EQ(f.model.YAxis(0).Min(), -40000 + 4000);
    EXPECT_FALSE(f.model.XAxis().TrackingEnabled());
    // Scrolling stops tracking but changes no span, so the span wiring does not pause and Pause
    // stays enabled.
    EXPECT_TRUE(f.controller.ToolbarState().pauseEnabled) << "scrolling changes no span";
    f.controller.ToolButton_ZoomAxisClick();
    f.Wheel(-240);
    // In zoom mode, two notches the other way widen X by 10^0.05, that is 10^0.025 per notch.
    EXPECT_NEAR(f.model.XAxis().Span(), 50000 * std::pow(10.0, 0.05), 1e-6);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(PlotWidget, ZoomBoxOnlyFromUpperLeftToLowerRight) {
    struct Case {
        QPoint from, to;
        bool applies;
    };
    // Only the first box, from upper left to lower right, applies; the reversed box, the one from
    // lower left to upper right and the empty box are dropped.
    for (const Case& c :
         {Case{{-200, -100}, {200, 100}, true}, Case{{200, 100}, {-200, -100}, false},
          Case{{-200, 100}, {200, -100}, false}, Case{{0, 0}, {0, 0}, false}}) {
        WidgetFixture f;
        f.controller.ToolButton_ZoomSelClick();
        QSignalSpy boxes(&f.widget, &PlotWidget::BeforeZoomBox);
        const PlotView before{f.model.XAxis().Min(), f.model.XAxis().Span(), {}, {}};
        const QPoint from = f.Centre() + c.from;
        const QPoint to = f.Centre() + c.to;
        // Expected edges are read through the model's pixel mapping before the drag changes it.
        const double wantXMin = f.model.XAtPixel(from.x());
        const double wantXMax = f.model.XAtPixel(to.x());
        const double wantYMax = f.model.YAtPixel(0, from.y());
        f.Drag(from, {(from + to) / 2, to});
        EXPECT_EQ(boxes.count(), c.applies ? 1 : 0);
        // An applied box leaves one history entry, reached through the BeforeZoomBox wiring.
        EXPECT_EQ(f.controller.History().HistoryDepth(), c.applies ? 1 : 0);
        if (c.applies) {
            EXPECT_DOUBLE_EQ(f.model.XAxis().Min(), wantXMin);
            EXPECT_DOUBLE_EQ(f.model.XAxis().Max(), wantXMax);
            // The box's top edge sets the Y Max of axis 2 as well.
            EXPECT_DOUBLE_EQ(f.model.YAxis(2).Max(), wantYMax);
        } else {
            EXPECT_EQ(f.model.XAxis().Min(), before.xMin);
            EXPECT_EQ(f.model.XAxis().Span(), before.xSpan);
            EXPECT_EQ(f.model.YAxis(0).Span(), 80000);
        }
        EXPECT_FALSE(f.model.XAxis().TrackingEnabled()) << "the press stops tracking";
    }
}

TEST(PlotWidget, ClicksDoubleClicksRightClicksAndMoves) {
    WidgetFixture f;
    QSignalSpy clicks(&f.widget, &PlotWidget::Clicked);
    QSignalSpy doubles(&f.widget, &PlotWidget::DoubleClicked);
    QSignalSpy popups(&f.widget, &PlotWidget::PopupMenuRequested);
    QSignalSpy moves(&f.widget, &PlotWidget::MouseMoved);
    const QPoint c = f.Centre();
    // Press, release, double-click, release, which must give one click and one double click, not
    // two clicks.
    f.Mouse(QEvent::MouseButtonPress, c, Qt::LeftButton);
    f.Mouse(QEvent::MouseButtonRelease, c, Qt::LeftButton);
    f.Mouse(QEvent::MouseButtonDblClick, c, Qt::LeftButton);
    f.Mouse(QEvent::MouseButtonRelease, c, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(doubles.count(), 1);
    // A right button press and release requests the popup and must not pause.
    f.Mouse(QEvent::MouseButtonPress, c, Qt::RightButton);
    f.Mouse(QEvent::MouseButtonRelease, c, Qt::RightButton);
    EXPECT_EQ(popups.count(), 1);
    EXPECT_EQ(clicks.count(), 1) << "a right click does not pause";
    f.Mouse(QEvent::MouseMove, c + QPoint(7, 3), Qt::NoButton);
    ASSERT_EQ(moves.count(), 1);
    // Argument 1 of MouseMoved is the X position.
    EXPECT_EQ(moves.at(0).at(1).toInt(), c.x() + 7);
    EXPECT_EQ(f.model.XAxis().Min(), 0) << "a move without a button drags nothing";

    // A press whose release never arrives (a popup took the mouse) leaves no drag or box behind.
    for (bool zoomBox : {false, true}) {
        if (zoomBox) {
            // ZoomSel stays on from here, so the second pass runs in box mode.
            f.controller.ToolButton_ZoomSelClick();
        }
        // A press, then moves with no button held, then a release: neither a scroll nor a box may
        // result, and no history entry.
        f.Mouse(QEvent::MouseButtonPress, c, Qt::LeftButton);
        f.Mouse(QEvent::MouseMove, c + QPoint(40, 20), Qt::NoButton);
        f.Mouse(QEvent::MouseMove, c + QPoint(90, 60), Qt::NoButton);
        f.Mouse(QEvent::MouseButtonRelease, c + QPoint(90, 60), Qt::LeftButton);
        EXPECT_EQ(f.model.XAxis().Min(), 0) << zoomBox;
        EXPECT_EQ(f.model.XAxis().Span(), 50000) << zoomBox;
        EXPECT_EQ(f.controller.History().HistoryDepth(), 0) << zoomBox;
    }
}

TEST(PlotWidget, RepaintRequestsCoalesce) {
    WidgetFixture f;
    // Waits until the window is shown and its first paints are done, so only paints caused by the
    // burst are counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.widget));
    QTest::qWait(50);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    // The filter counts Paint events and returns false, so the widget still paints.
    f.widget.installEventFilter(&counter);
    for (int i = 0; i < 200; ++i) {
        f.Fill(i, 1, [](int, std::int64_t) { return 1; });
        // 200 appends and repaint requests without a return to the event loop.
        f.widget.RequestRepaint();
    }
    EXPECT_EQ(counter.paints, 0) << "nothing is painted inside the burst";
    QTest::qWait(200);
    // Once the event loop runs, the burst yields one or two paints.
    EXPECT_GE(counter.paints, 1);
    EXPECT_LE(counter.paints, 2);
}

TEST(PlotWidget, ZeroSizedPlotPaintsAndIgnoresTheMouse) {
    WidgetFixture f;
    // Each size is too narrow or too short for a data area, as the first expectation checks; drag,
    // wheel, cursor move and paint must all cope.
    for (QSize size : {QSize(0, 0), QSize(60, 300), QSize(1000, 20)}) {
        f.widget.resize(size);
        EXPECT_TRUE(f.model.DataArea().isEmpty());
        f.Drag(QPoint(0, 0), {QPoint(30, 10)});
        f.Wheel(120);
        EXPECT_FALSE(f.controller.iPlotMouseMove(5));
        // At least one pixel each way, so the image has a surface to paint on.
        QImage image(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
        QPainter painter(&image);
        PlotRenderer().Paint(painter, f.model, std::nullopt);
    }
}

// The plot painted into an image of `ratio` device pixels per logical pixel, as a screen of that
// ratio holds it; first filled with a colour the plot never uses. With a clip the renderer cannot
// write the image's pixels itself and paints a frame of its own to copy.
QImage PaintAtRatio(const PlotModel& model, double ratio, bool clipped = false,
                    std::optional<QRect> zoomBox = std::nullopt) {
    const QSize size = model.PlotSize();
    // Rounded up so a fractional ratio still covers every logical pixel; with the ratio set, the
    // painter works in logical coordinates.
    QImage image(static_cast<int>(std::ceil(size.width() * ratio)),
                 static_cast<int>(std::ceil(size.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // Any green left afterwards marks a device pixel the renderer did not paint.
    image.fill(Qt::green);
    QPainter painter(&image);
    if (clipped) {
        // The clip covers the whole plot and removes nothing, but it makes the renderer paint its
        // own frame and copy it.
        painter.setClipRect(QRect(QPoint(0, 0), size));
    }
    PlotRenderer().Paint(painter, model, zoomBox);
    return image;
}

TEST(PlotRenderer, SingleSpikeAmongOneAndAHalfMillionPointsShowsAtZoomAll) {
    PlotFixture f(ChannelTrace::kCapacity);
    // A 1500-wide data area, so each column covers about a thousand samples.
    f.SetDataArea(1500, 500);
    const std::int64_t spike = 777'777;
    // 1000 points past capacity; only channel 0 at index 777777 is 32767, and everything else is
    // 0.
    f.Fill(0, ChannelTrace::kCapacity + 1000,
           [&](int c, std::int64_t i) { return c == 0 && i == spike ? 32767 : 0; });
    f.controller.ToolButton_ZoomAllClick();
    for (double ratio : {1.0, 1.25, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = PaintAtRatio(f.model, ratio);
        EXPECT_EQ(CountColour(image, Qt::green, image.rect()), 0) << "device pixels left unpainted";
        const QRect area = DevicePixels(f.model.DataArea(), ratio);
        // The spike's device column, taken from its share of the X span.
        const int column = area.left() + static_cast<int>((spike - f.model.XAxis().Min()) /
                                                          f.model.XAxis().Span() * area.width());
        // 32767 on -40000..40000 stands about 9 % below the top.
        const QRect top(column - 2, area.top() + area.height() / 20, 5, area.height() / 10);
        EXPECT_GT(CountColour(image, Qt::red, top), 0);
        // Left edge to 3 columns short of the spike: the same band holds no red, so nothing else
        // reaches that height.
        const QRect elsewhere(area.left(), top.top(), column - 3 - area.left(), top.height());
        EXPECT_EQ(CountColour(image, Qt::red, elsewhere), 0);
    }
}

// A square wave of 8 samples high, 8 low at 4 samples per device column: in device columns half
// of them hold only a flat top or bottom, while columns twice as wide (a picture drawn at the
// logical size and scaled up) would each hold a whole edge and fill the band.
TEST(PlotRenderer, ColumnsAreDevicePixelsAtTheScreensRatio) {
    for (double ratio : {1.25, 2.0}) {
        SCOPED_TRACE(ratio);
        PlotFixture f;
        f.Fill(0, 10'000,
               [](int c, std::int64_t i) { return c == 0 && i % 16 < 8 ? 10000 : -10000; });
        for (std::size_t c = 1; c < 4; ++c) {
            f.traces[c].SetVisible(false);
        }
        // The data area in device pixels, against which the X span of 4 samples per device column
        // is set.
        const QRect area = DevicePixels(f.model.DataArea(), ratio);
        // Paused, so the view set by hand is the one painted.
        f.controller.ToolButton_PauseClick();
        f.model.SetXMin(0);
        f.model.SetXSpan(4.0 * area.width());
        const QImage image = PaintAtRatio(f.model, ratio);
        const QRect middleRow(area.left(), area.center().y(), area.width(), 1);
        const int red = CountColour(image, Qt::red, middleRow);
        // About half of the middle row is red, since only edges cross it; a nearly full row would
        // mean columns scaled up from logical pixels.
        EXPECT_GT(red, area.width() * 2 / 5);
        EXPECT_LT(red, area.width() * 3 / 5);
    }
}

// The frame is written straight into an image that allows it, and painted apart and copied
// where a clip is in the way: both give the same picture, columns or lines, markers, cursor and
// zoom box included.
TEST(PlotRenderer, SamePictureStraightIntoTheTargetOrCopied) {
    struct Case {
        const char* what;
        double span;
        bool markers;
    };
    // Span 20000 puts many samples in each column; span 300 draws lines between points, with
    // markers on.
    for (const Case& c : {Case{"columns", 20'000, false}, Case{"lines and markers", 300, true}}) {
        for (double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", ratio " << ratio);
            PlotFixture f(30'000);
            f.Fill(0, 30'000, [](int channel, std::int64_t i) {
                // Sines of period 250 samples, each channel shifted by 97 samples.
                return static_cast<int>(20000 * std::sin((i + 97 * channel) * 2 * M_PI / 250));
            });
            f.controller.ToolButton_PauseClick();
            f.model.SetXSpan(c.span);
            // The last span's worth of the 30000 points.
            f.model.SetXMin(30'000 - c.span);
            f.model.SetMarkersVisible(c.markers);
            f.controller.ToolButton_CursorClick();
            // Cursor on, and a 120 x 80 box from the data area centre, so both paths draw every
            // overlay.
            const QRect box(f.model.DataArea().center(), QSize(120, 80));
            const QImage straight = PaintAtRatio(f.model, ratio, false, box);
            const QImage copied = PaintAtRatio(f.model, ratio, true, box);
            EXPECT_EQ(CountColour(straight, Qt::green, straight.rect()), 0);
            // Over 100 white pixels show that the cursor and box were painted.
            EXPECT_GT(CountColour(straight, Qt::white, straight.rect()), 100) << "cursor and box";
            // Every pixel of the direct frame must equal the copied one.
            EXPECT_TRUE(straight == copied);
        }
    }
}

// Zoomed far in between two samples, the line between them must stand where the cursor reads
// it, even though both points lie millions of pixels outside the view.
TEST(PlotRenderer, LineBetweenFarApartPointsKeepsItsHeight) {
    struct Case {
        double xMin;  // the view is 1e-4 wide
        double want;  // Y of the line there
    };
    // At 1000.25 the line from (1000, 0) to (1001, 30000) is at 7500, and at 1000.9 it is at
    // 27000; 1000.0 sits on the point at 0. With a view 1e-4 wide, 1000 lies 2500 view widths left
    // of 1000.25.
    for (const Case& c : {Case{1000.25, 7500}, Case{1000.9, 27000}, Case{1000.0, 0}}) {
        SCOPED_TRACE(c.xMin);
        PlotFixture f;
        // X 999..1002, with 30000 at 1001 and 0 elsewhere, on all four channels.
        f.Fill(999, 4, [](int, std::int64_t i) { return i == 2 ? 30000 : 0; });
        f.controller.ToolButton_PauseClick();
        f.model.SetXMin(c.xMin);
        f.model.SetXSpan(1e-4);
        QImage image(f.model.PlotSize(), QImage::Format_RGB32);
        QPainter painter(&image);
        PlotRenderer().Paint(painter, f.model, std::nullopt);
        painter.end();
        const QRect area = f.model.DataArea();
        // Y to row on -40000..40000: 7500 gives top + 500 - 47500 / 80000 * 500 ≈ top + 203.
        const double row = area.top() + area.height() - (c.want + 40000) / 80000 * area.height();
        // Five rows around that row, in the middle column.
        const QRect around(area.center().x(), static_cast<int>(row) - 2, 1, 5);
        EXPECT_GT(CountColour(image, PlotColors::Trace(3), around), 0);
    }
}

// Four live-looking traces, drawn as the user sees them. Set TRACELET_PLOT_SCREENSHOT to a PNG
// path to keep the picture.
TEST(PlotWidget, ShowsFourTracesInTheirColours) {
    WidgetFixture f;
    f.widget.resize(1600, 700);
    // Sine, square, sawtooth and scrambled channels, 6000 points each.
    f.Fill(0, 6000, [](int c, std::int64_t i) {
        switch (c) {
            case 0:
                return static_cast<int>(20000 * std::sin(i * 2 * M_PI / 1000));
            case 1:
                return (i / 200) % 2 == 0 ? 10000 : -10000;
            case 2:
                return static_cast<int>((i % 256) * 256 - 32768) / 2;
            default:
                return static_cast<int>((i * 7919 + i * i * 31) % 10001) - 5000;
        }
    });
    f.controller.ShowYAxisforChClick(4, true);
    f.controller.ToolButton_ZoomAllClick();
    f.controller.ToolButton_CursorClick();
    // The cursor moved to 800, so its line is drawn in the picture.
    f.controller.iPlotMouseMove(800);
    const QImage image = f.widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray path = qgetenv("TRACELET_PLOT_SCREENSHOT"); !path.isEmpty()) {
        image.save(QString::fromLocal8Bit(path));
    }
    const QRect area = f.model.DataArea();
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_GT(CountColour(image, PlotColors::Trace(channel), area), 100) << channel;
    }
    // A white vertical line taller than half the area.
    EXPECT_GT(CountColour(image, Qt::white, area), area.height() / 2) << "the cursor line";
    EXPECT_GT(CountColour(image, PlotColors::Grid(), area), 100) << "the grid";
}

// 2 x 2 blocks of device pixels, on even coordinates within `within`, whose four pixels are not
// all alike: a picture drawn at half the resolution and scaled up has none.
int FinerThanLogicalPixels(const QImage& image, QRect within) {
    int count = 0;
    // & ~1 rounds the start down to even, and a block is taken only while its second row and
    // column stay inside `within`.
    for (int y = within.top() & ~1; y + 1 <= within.bottom(); y += 2) {
        for (int x = within.left() & ~1; x + 1 <= within.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            // A block counts when any of its pixels differs from its top-left pixel.
            count += p != image.pixel(x + 1, y) || p != image.pixel(x, y + 1) ||
                             p != image.pixel(x + 1, y + 1)
                         ? 1
                         : 0;
        }
    }
    return count;
}

// On a screen with two device pixels per logical pixel, the widget's traces and labels use them.
TEST(PlotWidget, SharpOnAHighDensityScreen) {
    WidgetFixture f;
    f.Fill(0, 6000, [](int c, std::int64_t i) {
        return static_cast<int>(20000 * std::sin((i + 250 * c) * 2 * M_PI / 1000));
    });
    f.controller.ToolButton_ZoomAllClick();
    // Twice the widget size with ratio 2, as a high-density screen holds it.
    QImage image(f.widget.size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    f.widget.render(&image);
    const QRect deviceArea = DevicePixels(f.model.DataArea(), 2);
    // The band left of the data area, ending 2 device pixels short of it, where the Y axis labels
    // stand.
    const QRect labels(0, deviceArea.top(), deviceArea.left() - 2, deviceArea.height());
    // Expects more detailed blocks than there are device columns in the data area, and over 20
    // among the labels.
    EXPECT_GT(FinerThanLogicalPixels(image, deviceArea), deviceArea.width()) << "the traces";
    EXPECT_GT(FinerThanLogicalPixels(image, labels), 20) << "the Y axis labels";
}

}  // namespace
}  // namespace tracelet
