/*
 * Draws a still picture of the plot for export. Paint fills the whole picture with the palette's
 * background, redraws the plot through the shared model at the requested size with this object's
 * own renderer, and adds a legend. It then renders the given widgets left to right below the plot.
 * Image, Png and Svg each size their target with TotalSize and call Paint, so all three share one
 * layout. The model's plot size is changed only while drawing and is put back afterwards, so the
 * screen keeps its own layout.
 */
#include "PlotPicture.h"

#include "PlotModel.h"
#include "measure/ChannelSeries.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

#include <algorithm>

namespace tracelet {

namespace {

// Legend box geometry in pixels: the gap from the data area's corner, the inner padding, and the
// height of one channel's row.
constexpr int kLegendMargin = 8;
constexpr int kLegendPadding = 6;
constexpr int kLegendLine = 20;  // the colour sample's length
constexpr int kLegendRow = 16;

}  // namespace

PlotPicture::PlotPicture(PlotModel& model, const ChannelSeries& series)
    : model_(model), series_(series) {}

// Widgets sit side by side, so their widths add and the tallest sets the extra height; e.g. an
// 800x400 plot with docks of 300x120 and 250x200 gives 800x600.
QSize PlotPicture::TotalSize(QSize plotSize, const std::vector<QWidget*>& widgets) {
    int width = 0;
    int height = 0;
    for (const QWidget* widget : widgets) {
        width += widget->width();
        height = std::max(height, widget->height());
    }
    return {std::max(plotSize.width(), width), plotSize.height() + height};
}

void PlotPicture::Paint(QPainter& painter, QSize plotSize, const PlotPalette& palette,
                        const std::vector<QWidget*>& widgets) {
    painter.fillRect(QRect(QPoint(0, 0), TotalSize(plotSize, widgets)), palette.background);
    // The model lays the plot out for the picture's size for the moment of drawing it.
    const QSize screenSize = model_.PlotSize();
    model_.SetPlotSize(plotSize);
    renderer_.Paint(painter, model_, std::nullopt, palette);
    // The legend reads the data area from the model, so it must be drawn before the screen's size
    // is restored.
    PaintLegend(painter, palette);
    model_.SetPlotSize(screenSize);

    int left = 0;
    for (QWidget* widget : widgets) {
        widget->render(&painter, QPoint(left, plotSize.height()));
        left += widget->width();
    }
}

// Channels are listed in index order, one row each, and the box is sized for the widest label: two
// channels with a 40-pixel widest label give a box 6*3+20+40 = 78 wide and 6*2+16*2 = 44 high.
void PlotPicture::PaintLegend(QPainter& painter, const PlotPalette& palette) {
    std::vector<int> shown;
    for (int channel = 0; channel < series_.Count(); ++channel) {
        if (series_.Visible(channel)) {
            shown.push_back(channel);
        }
    }
    const QRect area = model_.DataArea();
    if (shown.empty() || area.isEmpty()) {
        return;
    }
    painter.save();
    const QFontMetrics metrics = painter.fontMetrics();
    int textWidth = 0;
    for (int channel : shown) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(ChannelLabel(series_, channel)));
    }
    const int width = kLegendPadding * 3 + kLegendLine + textWidth;
    const int height = kLegendPadding * 2 + kLegendRow * static_cast<int>(shown.size());
    const QRect box(area.right() - kLegendMargin - width, area.top() + kLegendMargin, width,
                    height);
    painter.setPen(palette.text);
    painter.setBrush(palette.background);
    painter.drawRect(box);
    int row = box.top() + kLegendPadding;
    for (int channel : shown) {
        const QColor colour = palette.Colour(series_.Rgb(channel));
        const int middle = row + kLegendRow / 2;
        painter.setPen(QPen(colour, 2));
        painter.drawLine(box.left() + kLegendPadding, middle,
                         box.left() + kLegendPadding + kLegendLine, middle);
        painter.setPen(palette.text);
        painter.drawText(
            QRect(box.left() + kLegendPadding * 2 + kLegendLine, row, textWidth, kLegendRow),
            Qt::AlignLeft | Qt::AlignVCenter, ChannelLabel(series_, channel));
        row += kLegendRow;
    }
    painter.restore();
}

QImage PlotPicture::Image(QSize plotSize, const PlotPalette& palette,
                          const std::vector<QWidget*>& widgets) {
    QImage image(TotalSize(plotSize, widgets), QImage::Format_RGB32);
    QPainter painter(&image);
    Paint(painter, plotSize, palette, widgets);
    return image;
}

QByteArray PlotPicture::Png(QSize plotSize, const PlotPalette& palette,
                            const std::vector<QWidget*>& widgets) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Image(plotSize, palette, widgets).save(&buffer, "PNG");
    return bytes;
}

QByteArray PlotPicture::Svg(QSize plotSize, const PlotPalette& palette,
                            const std::vector<QWidget*>& widgets) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const QSize size = TotalSize(plotSize, widgets);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Tracelet plot"));
    {
        QPainter painter(&svg);
        Paint(painter, plotSize, palette, widgets);
    }
    return bytes;
}

}  // namespace tracelet
