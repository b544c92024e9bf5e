/*
 * Renders one marker image per channel at the current device pixel ratio, and renders them again
 * only when the ratio or the palette's light flag changes. The images and their half size are then
 * read through the accessors.
 */
#include "MarkerStamps.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace tracelet {

void MarkerStamps::SetStyle(double ratio, const PlotPalette& palette) {
    // ratio_ starts at 0, so the constructor's call always renders. Palette colours are not
    // compared, only the light flag.
    if (ratio == ratio_ && palette.light == light_) {
        return;
    }
    ratio_ = ratio;
    light_ = palette.light;
    // The half size grows with the ratio but never drops below kHalfSize; e.g. ratio 2.5 gives
    // lround(5.0) = 5, an 11 by 11 image.
    const int r = std::max(kHalfSize, static_cast<int>(std::lround(kHalfSize * ratio)));
    const int c = r;
    // E.g. r = 5 gives flat = 2, so the octagon's top edge runs from c - 2 to c + 2.
    const int flat = r / 2;  // half the flat sides of the circle's octagon
    halfSize_ = r;
    for (int channel = 0; channel < 4; ++channel) {
        QImage image(2 * r + 1, 2 * r + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(palette.Trace(channel));
        switch (channel) {
            case 0:  // circle
                painter.drawPolygon(QPolygon({QPoint(c - flat, c - r), QPoint(c + flat, c - r),
                                              QPoint(c + r, c - flat), QPoint(c + r, c + flat),
                                              QPoint(c + flat, c + r), QPoint(c - flat, c + r),
                                              QPoint(c - r, c + flat), QPoint(c - r, c - flat)}));
                break;
            case 1:  // square
                painter.drawRect(c - r, c - r, 2 * r, 2 * r);
                break;
            case 2:  // diamond
                painter.drawPolygon(QPolygon(
                    {QPoint(c, c - r), QPoint(c + r, c), QPoint(c, c + r), QPoint(c - r, c)}));
                break;
            default:  // cross
                painter.drawLine(c - r, c - r, c + r, c + r);
                painter.drawLine(c - r, c + r, c + r, c - r);
                break;
        }
        stamps_[static_cast<std::size_t>(channel)] = image;
    }
}

}  // namespace tracelet
