#include "plot/XyPicture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace tracelet {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QImage Draw(XyPicture& picture, const XyFrame& frame, QSize size,
            const PlotPalette& palette = PlotPalette::Screen()) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    picture.Paint(painter, size, frame, palette);
    return image;
}

QRgb PixelAt(const QImage& image, QPointF point) {
    return image.pixel(static_cast<int>(std::lround(point.x())),
                       static_cast<int>(std::lround(point.y())));
}

// The bounding box of the red trace's pixels in the data area (the grid and the background have
// no red).
QRect TraceBounds(const QImage& image, const QRect& area) {
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qRed(image.pixel(x, y)) > 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// A sine against a cosine of the same amplitude is a circle with equal scales, and fills the
// area (an ellipse) without.
TEST(XyPicture, EqualScalesDrawACircleRoundAndFitTheAreaOtherwise) {
    std::vector<double> x, y;
    for (int i = 0; i < 1000; ++i) {
        x.push_back(20000.0 * std::sin(2.0 * std::numbers::pi * i / 1000));
        y.push_back(20000.0 * std::cos(2.0 * std::numbers::pi * i / 1000));
    }
    XyPicture picture;
    for (bool equal : {true, false}) {
        SCOPED_TRACE(equal ? "equal scales" : "fitted");
        const QImage image = Draw(picture, {x, y, "Sine", "Cosine", 0xFF0000, equal}, {500, 260});
        const QRect area = picture.Area();
        const QRect bounds = TraceBounds(image, area);
        ASSERT_FALSE(bounds.isEmpty());
        // Both axes keep a little room around the points.
        EXPECT_NEAR(bounds.height(), area.height() / 1.06, 2);
        if (equal) {
            EXPECT_NEAR(bounds.width(), bounds.height(), 2);
            EXPECT_NEAR(bounds.center().x(), area.center().x(), 2);
        } else {
            EXPECT_NEAR(bounds.width(), area.width() / 1.06, 2);
        }
    }
}

// The newest point is in the trace's full colour, the oldest faded most of the way to the
// background; in the print palette the background is white and yellow turns dark gold.
TEST(XyPicture, OlderPointsFadeTowardsTheBackground) {
    std::vector<double> ramp;
    for (int i = 0; i < 120; ++i) {
        ramp.push_back(i);
    }
    for (const PlotPalette& palette : {PlotPalette::Screen(), PlotPalette::Print()}) {
        SCOPED_TRACE(palette.light ? "print" : "screen");
        XyPicture picture;
        const QImage image =
            Draw(picture, {ramp, ramp, "X", "Y", 0xFFFF00, false}, {300, 300}, palette);
        const QColor full = palette.Colour(0xFFFF00);
        EXPECT_EQ(PixelAt(image, picture.Map(119, 119)), full.rgb());
        EXPECT_EQ(image.pixel(1, 1), palette.background.rgb());
        const QColor oldest = QColor::fromRgb(PixelAt(image, picture.Map(0, 0)));
        const QColor back = palette.background;
        EXPECT_NEAR(oldest.red(), back.red() + (full.red() - back.red()) / 12.0, 1);
        EXPECT_NEAR(oldest.green(), back.green() + (full.green() - back.green()) / 12.0, 1);
    }
    EXPECT_EQ(PlotPalette::Print().Colour(0xFFFF00), QColor(0xB8, 0x86, 0x0B));
}

// A point without a number breaks the line: nothing is drawn between its neighbours.
TEST(XyPicture, NaNIsAGap) {
    const std::vector<double> x{0, 10, kNaN, 30, 40};
    const std::vector<double> y{0, 10, 20, 30, 40};
    XyPicture picture;
    const QImage image = Draw(picture, {x, y, "X", "Y", 0xFF0000, false}, {300, 300});
    EXPECT_GT(qRed(PixelAt(image, picture.Map(5, 5))), 0);
    EXPECT_GT(qRed(PixelAt(image, picture.Map(35, 35))), 0);
    for (double at : {15.0, 20.0, 25.0}) {
        EXPECT_EQ(qRed(PixelAt(image, picture.Map(at, at))), 0) << at;
    }
}

}  // namespace
}  // namespace tracelet
