/*
 * Works out how a painter maps logical pixels onto device pixels and, when the target allows it,
 * returns a raw pointer into the image's memory so rows can be written without painting.
 * DevicePixelsPerPixel gives the ratio, and DevicePixels rounds a rectangle outward at that ratio.
 * WritablePixels checks the engine, painter state, image format, transform and system clip before
 * it returns pixels at the painter's origin.
 */
#include "DevicePixels.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tracelet {

double DevicePixelsPerPixel(const QPainter& painter) {
    // No screen has more; a painter that magnifies further gets a frame scaled up.
    constexpr double kMostPixels = 8.0;
    const QTransform toDevice = painter.deviceTransform();
    const double ratio = toDevice.m11();
    // Anything beyond translation and scaling, or x and y scales that differ or are not positive,
    // falls back to 1.
    if (toDevice.type() > QTransform::TxScale || !(ratio > 0.0) || ratio != toDevice.m22()) {
        return 1.0;
    }
    return std::min(ratio, kMostPixels);
}

QRect DevicePixels(const QRect& logical, double ratio) {
    // Near edges are floored and far edges ceiled, so partly covered device pixels are counted;
    // e.g. left 3 and width 5 at ratio 1.5 give device left 4, right 12, width 8.
    const int left = static_cast<int>(std::floor(logical.left() * ratio));
    const int top = static_cast<int>(std::floor(logical.top() * ratio));
    const int right = static_cast<int>(std::ceil((logical.left() + logical.width()) * ratio));
    const int bottom = static_cast<int>(std::ceil((logical.top() + logical.height()) * ratio));
    return QRect(left, top, right - left, bottom - top);
}

std::optional<PixelRows> WritablePixels(QPainter& painter, double ratio, QSize deviceSize) {
    QPaintEngine* engine = painter.paintEngine();
    // Writing pixels directly would bypass clipping, opacity and blending, so any of these sends
    // the caller back to ordinary painting.
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter.hasClipping() ||
        painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return std::nullopt;
    }
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) {
        return std::nullopt;
    }
    auto* image = static_cast<QImage*>(device);
    switch (image->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;  // an opaque colour has the same bits in all three
        default:
            return std::nullopt;
    }
    const QTransform toDevice = painter.deviceTransform();
    const QPointF origin = toDevice.map(QPointF(0, 0));
    // The ratio must match exactly and the origin must land on a whole device pixel; otherwise
    // rows written from bits would not line up with what the painter draws.
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != ratio ||
        toDevice.m22() != ratio || origin.x() != std::floor(origin.x()) ||
        origin.y() != std::floor(origin.y())) {
        return std::nullopt;
    }
    const QRect rect(origin.toPoint(), deviceSize);
    // A widget paints under the region its window lets it change; no pixel outside may change.
    const QRegion allowed = engine->systemClip();
    // An empty system clip puts no limit on the rectangle.
    if (!image->rect().contains(rect) ||
        (!allowed.isEmpty() && !QRegion(rect).subtracted(allowed).isEmpty())) {
        return std::nullopt;
    }
    // Points at the rectangle's top-left pixel, four bytes per pixel.
    return PixelRows{image->bits() + rect.top() * image->bytesPerLine() +
                         rect.left() * static_cast<qsizetype>(sizeof(QRgb)),
                     image->bytesPerLine()};
}

}  // namespace tracelet
