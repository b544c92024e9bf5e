#include "MarkerStamps.h"

#include "PlotColors.h"

#include <QPainter>
#include <QPolygon>

namespace tracelet {

MarkerStamps::MarkerStamps() {
    constexpr int kSize = 2 * kHalfSize + 1;
    constexpr int c = kHalfSize;
    constexpr int r = kHalfSize;
    for (int channel = 0; channel < 4; ++channel) {
        QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(PlotColors::Trace(channel));
        switch (channel) {
            case 0:  // circle
                painter.drawPolygon(
                    QPolygon({QPoint(c - 1, c - r), QPoint(c + 1, c - r), QPoint(c + r, c - 1),
                              QPoint(c + r, c + 1), QPoint(c + 1, c + r), QPoint(c - 1, c + r),
                              QPoint(c - r, c + 1), QPoint(c - r, c - 1)}));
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
