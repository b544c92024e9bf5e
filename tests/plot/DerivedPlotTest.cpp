#include "PlotFixture.h"

#include "measure/DerivedTraces.h"
#include "measure/Measurement.h"
#include "plot/PlotRenderer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace tracelet {
namespace {

const QColor kGreen(0, 255, 0);

// The four traces hidden and D1 = sqrt(CH1) defined: CH1 is negative (D1 has no number) for the
// first half of the points and a sine after that.
struct DerivedPlotFixture : PlotFixture {
    DerivedPlotFixture() : PlotFixture(20'000) {
        DerivedChannels channels = DefaultDerivedChannels();
        channels[0].Kind = DerivedKind::Expression;
        channels[0].Expression = QStringLiteral("sqrt(CH1)");
        channels[0].Unit = QStringLiteral("V");
        channels[0].Rgb = kGreen.rgb() & 0xFFFFFF;
        derived.SetChannels(channels);
        model.SetDerived(&derived);
        for (ChannelTrace& trace : traces) {
            trace.SetVisible(false);
        }
        for (int i = 0; i < 20'000; ++i) {
            const auto word = static_cast<std::int16_t>(
                i < 10'000 ? -1 : 100 + 90 * std::sin(i * 2 * M_PI / 250));
            traces.AddPoint(i, {word, 0, 0, 0});
        }
        model.SetPlotSize(QSize(1200, 600));
    }

    QImage Paint() {
        QImage image(model.PlotSize(), QImage::Format_RGB32);
        QPainter painter(&image);
        PlotRenderer().Paint(painter, model, std::nullopt);
        return image;
    }

    Measurement measurement;
    DerivedTraces derived{traces, measurement};
};

// Its sources hidden, a derived channel still shows in its colour, with its axis band right of
// the data area; where it has no number there is a gap, in columns and in lines alike.
TEST(DerivedPlotTest, DrawnInItsColourWithGapsAndItsOwnAxis) {
    DerivedPlotFixture f;
    const QRect area = f.model.DataArea();
    EXPECT_EQ(area.right(), 1200 - 2 * PlotLayout::kMargin - PlotLayout::kYAxisBandWidth - 1)
        << "a band for D1 on the right";
    for (const double span : {20'000.0, 400.0}) {
        SCOPED_TRACE(span);
        f.controller.ToolButton_PauseClick();
        f.model.SetXMin(10'000 - span / 2);
        f.model.SetXSpan(span);
        const QImage image = f.Paint();
        const int middle = area.left() + area.width() / 2;
        const QRect before(area.left(), area.top(), middle - 2 - area.left(), area.height());
        const QRect after(middle + 2, area.top(), area.right() - middle - 2, area.height());
        EXPECT_EQ(CountColour(image, kGreen, before), 0) << "no number, no line";
        EXPECT_GT(CountColour(image, kGreen, after), area.width() / 4);
        EXPECT_EQ(CountColour(image, Qt::red, area), 0) << "CH1 is hidden";
        const QRect band(area.right() + 1, area.top(), PlotLayout::kYAxisBandWidth, area.height());
        EXPECT_GT(CountColour(image, kGreen, band), area.height()) << "axis line, ticks and labels";
    }
}

// The axis fits the values in view: the sine's crests reach near the top and bottom of the data
// area whatever the channel's scale.
TEST(DerivedPlotTest, AxisFitsTheValuesInView) {
    DerivedPlotFixture f;
    f.controller.ToolButton_PauseClick();
    f.model.SetXMin(10'000);
    f.model.SetXSpan(10'000);
    const QRect area = f.model.DataArea();
    const QImage image = f.Paint();
    const int tenth = area.height() / 10;
    EXPECT_GT(CountColour(image, kGreen, QRect(area.left(), area.top(), area.width(), tenth)), 0);
    EXPECT_GT(
        CountColour(image, kGreen, QRect(area.left(), area.bottom() - tenth, area.width(), tenth)),
        0);
}

}  // namespace
}  // namespace tracelet
