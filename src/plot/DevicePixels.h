#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <optional>

class QPainter;

namespace tracelet {

// Device pixels per logical pixel where the painter puts them: the screen's ratio, or the
// image's when a widget is rendered into one; 1 when the painter turns or shears, and at most 8.
double DevicePixelsPerPixel(const QPainter& painter);

// Every device pixel that a logical rectangle covers, wholly or in part.
QRect DevicePixels(const QRect& logical, double ratio);

// 32-bit pixels, `stride` bytes from one row to the next; `bits` is the top-left pixel.
struct PixelRows {
    uchar* bits;
    qsizetype stride;
};

// The pixels under a painter's logical rectangle from (0, 0), `deviceSize` device pixels at
// `ratio`, when they may be written directly: a raster image of 32-bit pixels in which an opaque
// colour is its own value, the rectangle mapped at that ratio onto whole device pixels within it,
// nothing clipped, and the painter painting plainly (opaque, source over). Nothing otherwise.
std::optional<PixelRows> WritablePixels(QPainter& painter, double ratio, QSize deviceSize);

}  // namespace tracelet
