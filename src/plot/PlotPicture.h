#pragma once

#include "PlotPalette.h"
#include "PlotRenderer.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <vector>

class QPainter;
class QWidget;

namespace tracelet {

class ChannelSeries;
class PlotModel;

// A picture of the plot for a file or the clipboard: the plot drawn anew at the chosen size and
// palette by the plot's own renderer, a legend of the visible channels in its top right corner,
// and, when given, widgets (the open docks) side by side below it as they look on the screen.
class PlotPicture {
  public:
    PlotPicture(PlotModel& model, const ChannelSeries& series);

    // The whole picture: the plot's size, widened and heightened for the widgets below it.
    static QSize TotalSize(QSize plotSize, const std::vector<QWidget*>& widgets);

    void Paint(QPainter& painter, QSize plotSize, const PlotPalette& palette,
               const std::vector<QWidget*>& widgets);
    QImage Image(QSize plotSize, const PlotPalette& palette, const std::vector<QWidget*>& widgets);
    QByteArray Png(QSize plotSize, const PlotPalette& palette,
                   const std::vector<QWidget*>& widgets);
    QByteArray Svg(QSize plotSize, const PlotPalette& palette,
                   const std::vector<QWidget*>& widgets);

  private:
    void PaintLegend(QPainter& painter, const PlotPalette& palette);

    PlotModel& model_;
    const ChannelSeries& series_;
    PlotRenderer renderer_;
};

}  // namespace tracelet
