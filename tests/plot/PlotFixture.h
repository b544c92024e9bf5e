#pragma once

#include "common/RecordingDialogs.h"
#include "plot/PlotController.h"
#include "plot/PlotLayout.h"
#include "plot/PlotModel.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>

#include <cstdint>

namespace tracelet {

// Four traces, the model and the controller, wired as the main window wires them: every span
// change pauses the display. The data area is 1000 x 500 pixels unless a test resizes it.
struct PlotFixture {
    explicit PlotFixture(std::int32_t capacity = 10'000) {
        traces.SetRingBufferSize(capacity);
        QObject::connect(&model, &PlotModel::XAxisSpanChanged, &controller,
                         &PlotController::iPlotXAxisSpanChange);
        QObject::connect(&model, &PlotModel::YAxisSpanChanged, &controller,
                         &PlotController::iPlotYAxisSpanChange);
        SetDataArea(1000, 500);
    }

    // Sizes the plot so that its data area gets the given width and height.
    void SetDataArea(int width, int height) {
        const int left =
            PlotLayout::kMargin + PlotLayout::kYAxisBandWidth * model.VisibleYAxisCount();
        model.SetPlotSize(QSize(left + width + 2 * PlotLayout::kMargin,
                                height + 2 * PlotLayout::kMargin + PlotLayout::kXAxisBandHeight));
    }

    // Appends `count` points to all four traces, X from `firstX`, Y from `y(channel, i)`.
    template <typename YOf>
    void Fill(std::int64_t firstX, std::int64_t count, YOf y) {
        for (std::int64_t i = 0; i < count; ++i) {
            for (std::size_t c = 0; c < 4; ++c) {
                traces[c].AddXY(static_cast<double>(firstX + i), y(static_cast<int>(c), i));
            }
        }
    }

    ChannelTraces traces;
    RecordingDialogs dialogs;
    PlotModel model{traces};
    PlotController controller{model, dialogs};
};

// Pixels of `colour` in the image within the rectangle.
inline int CountColour(const QImage& image, QColor colour, QRect within) {
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

}  // namespace tracelet
