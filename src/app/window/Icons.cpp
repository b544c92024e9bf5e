/*
 * Draws every toolbar and menu picture with QPainter at run time, plus the program emblem. Each
 * picture is laid out in 32 × 32 grid units by Paint, which builds it from small helpers (arrows,
 * magnifier, sine wave, history arrow). Render scales the grid to the pixel size asked for and,
 * for the disabled state, greys the finished image pixel by pixel. DrawnIconEngine calls Render
 * only when Qt first asks for a given side and state and keeps the result in its own hash.
 * MakeIcon wraps one engine in a QIcon, and MakeEmblem paints the emblem directly at the given
 * pixel size with no caching.
 */
#include "Icons.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tracelet {

namespace {

// Every icon is drawn on a 32 x 32 grid and scaled to the size asked for.
constexpr double kGrid = 32.0;

// Shared palette: kInk is the default outline colour of InkPen, and the others are the accents and
// fills that Paint picks per kind.
const QColor kInk(0x26, 0x32, 0x38);
const QColor kBlue(0x1e, 0x6f, 0xc8);
const QColor kGreen(0x2e, 0x9d, 0x4f);
const QColor kOrange(0xe0, 0x8a, 0x00);
const QColor kRed(0xc8, 0x2a, 0x2a);
const QColor kPaper(0xfa, 0xfa, 0xfa);
const QColor kFolder(0xf2, 0xc1, 0x4e);

// Widths are in grid units, because Render scales the painter. At 16 px the scale is 16/32 = 0.5,
// so the default 2.2 becomes a 1.1 px line. Round caps and joins keep line ends and corners soft
// at small sizes.
QPen InkPen(double width = 2.2, const QColor& colour = kInk) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A straight arrow from `from` to `to` with a filled head at `to`.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double head = 5.0) {
    // `from` must differ from `to`, because `length` divides `d` to get the unit vector.
    p.setPen(InkPen(2.4, colour));
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF unit = d / length;
    // The head is a triangle: the tip at `to`, and its base `head` units back, spreading 0.6·head
    // to each side. With head 5 the base corners lie 5 units back and 3 units either side. The
    // shaft stops at 0.8·head, inside the triangle, so its round cap never shows past the head.
    const QPointF normal(-unit.y(), unit.x());
    p.drawLine(from, to - unit * head * 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF{to, to - unit * head + normal * head * 0.6,
                            to - unit * head - normal * head * 0.6});
}

// Both arrows start at the midpoint and point outward, so the two heads are the same size. For
// example, (3,16)–(29,16) gives two arrows from (16,16).
void DoubleArrow(QPainter& p, QPointF a, QPointF b, const QColor& colour) {
    const QPointF middle = (a + b) / 2.0;
    Arrow(p, middle, a, colour);
    Arrow(p, middle, b, colour);
}

// A magnifying glass whose lens is centred at `centre`, with a plus or a minus inside.
void Magnifier(QPainter& p, QPointF centre, double radius, bool plus) {
    // The handle starts 0.72 radii along each axis, about 1.02 radii from the centre, which is
    // just past the rim. It is drawn before the lens so that the lens fill covers its round inner
    // cap.
    p.setPen(InkPen(3.6));
    const QPointF handle = centre + QPointF(radius * 0.72, radius * 0.72);
    p.drawLine(handle, handle + QPointF(radius * 0.75, radius * 0.75));
    p.setPen(InkPen(2.2));
    p.setBrush(QColor(0xe3, 0xf0, 0xfc));
    p.drawEllipse(centre, radius, radius);
    p.setPen(InkPen(2.4, kBlue));
    // Each bar reaches 0.55 radii from the centre. The minus is the horizontal bar alone, and the
    // plus adds the vertical one.
    const double bar = radius * 0.55;
    p.drawLine(centre - QPointF(bar, 0), centre + QPointF(bar, 0));
    if (plus) {
        p.drawLine(centre - QPointF(0, bar), centre + QPointF(0, bar));
    }
}

// Draws one full sine period across the area as 25 joined points (steps + 1). The amplitude is
// half the height, so the curve touches the top and bottom edges. y is subtracted because screen y
// grows downward, which makes the wave rise first.
void Wave(QPainter& p, const QRectF& area, const QColor& colour) {
    QPainterPath path;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const QPointF point(
            area.left() + t * area.width(),
            area.center().y() - std::sin(t * 2.0 * std::numbers::pi) * area.height() / 2.0);
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    p.setPen(InkPen(2.2, colour));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A curved arrow for the view history: turning left (back) or right (forward).
void HistoryArrow(QPainter& p, bool forward) {
    // save/restore keeps the mirror transform from reaching later drawing. For forward, translate
    // then scale(-1, 1) maps x to 32 − x, so the start point (26,25) becomes (6,25) and the head
    // points right.
    p.save();
    if (forward) {
        p.translate(kGrid, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(26, 25);
    path.cubicTo(26, 12, 18, 9, 9, 12);
    p.setPen(InkPen(3.0, kBlue));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{QPointF(3, 13), QPointF(11, 6), QPointF(12, 18)});
    p.restore();
}

// All coordinates are grid units (0–32); Render has already scaled the painter. Each case sets its
// own pen and brush before drawing, because the helpers leave theirs behind.
void Paint(QPainter& p, IconKind kind) {
    switch (kind) {
        case IconKind::Open:
            p.setPen(InkPen(2.0));
            // The folder's back is drawn 15 % darker, so the lighter front flap reads as lying in
            // front of it.
            p.setBrush(kFolder.darker(115));
            p.drawPolygon(QPolygonF{QPointF(3, 7), QPointF(12, 7), QPointF(15, 10), QPointF(27, 10),
                                    QPointF(27, 26), QPointF(3, 26)});
            p.setBrush(kFolder);
            p.drawPolygon(
                QPolygonF{QPointF(3, 26), QPointF(8, 14), QPointF(30, 14), QPointF(26, 26)});
            break;
        case IconKind::Save:
            p.setPen(InkPen(2.0));
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
            p.setBrush(kPaper);
            p.drawRect(QRectF(9, 17, 14, 11));
            p.setBrush(QColor(0xc9, 0xd3, 0xdb));
            p.drawRect(QRectF(10, 4, 12, 8));
            p.setPen(InkPen(1.6));
            p.drawLine(QPointF(12, 21), QPointF(20, 21));
            p.drawLine(QPointF(12, 24), QPointF(20, 24));
            break;
        case IconKind::Resume:
            p.setPen(InkPen(2.0));
            p.setBrush(kGreen);
            p.drawPolygon(QPolygonF{QPointF(8, 5), QPointF(27, 16), QPointF(8, 27)});
            break;
        case IconKind::Pause:
            p.setPen(InkPen(2.0));
            p.setBrush(kOrange);
            p.drawRoundedRect(QRectF(7, 5, 7, 22), 1.5, 1.5);
            p.drawRoundedRect(QRectF(18, 5, 7, 22), 1.5, 1.5);
            break;
        case IconKind::Move:
            DoubleArrow(p, QPointF(3, 16), QPointF(29, 16), kInk);
            DoubleArrow(p, QPointF(16, 3), QPointF(16, 29), kInk);
            break;
        case IconKind::Stretch:
            p.setPen(QPen(kInk, 1.6, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(9, 9, 14, 14));
            DoubleArrow(p, QPointF(4, 28), QPointF(28, 4), kBlue);
            break;
        case IconKind::ZoomIn:
        case IconKind::ZoomOut:
            // Each zoom pair shares one drawing. Comparing kind with the "in" member selects the
            // plus or the minus.
            Magnifier(p, QPointF(13, 13), 9, kind == IconKind::ZoomIn);
            break;
        case IconKind::ZoomInX:
        case IconKind::ZoomOutX:
            // The lens is smaller and shifted so that the red axis arrow fits along the bottom
            // edge, or along the right edge for the Y pair.
            Magnifier(p, QPointF(12, 11), 7.5, kind == IconKind::ZoomInX);
            DoubleArrow(p, QPointF(2, 28), QPointF(30, 28), kRed);
            break;
        case IconKind::ZoomInY:
        case IconKind::ZoomOutY:
            Magnifier(p, QPointF(11, 12), 7.5, kind == IconKind::ZoomInY);
            DoubleArrow(p, QPointF(28, 2), QPointF(28, 30), kRed);
            break;
        case IconKind::ZoomFit: {
            p.setPen(InkPen(2.4));
            p.setBrush(Qt::NoBrush);
            // Four corner brackets with legs of length c. For example, the top-left one runs
            // (3,11) → (3,3) → (11,3); the other three mirror it with b = 29.
            const double a = 3, b = 29, c = 8;
            p.drawPolyline(QPolygonF{QPointF(a, a + c), QPointF(a, a), QPointF(a + c, a)});
            p.drawPolyline(QPolygonF{QPointF(b - c, a), QPointF(b, a), QPointF(b, a + c)});
            p.drawPolyline(QPolygonF{QPointF(a, b - c), QPointF(a, b), QPointF(a + c, b)});
            p.drawPolyline(QPolygonF{QPointF(b - c, b), QPointF(b, b), QPointF(b, b - c)});
            Wave(p, QRectF(8, 10, 16, 12), kGreen);
            break;
        }
        case IconKind::ZoomAll:
            p.setPen(InkPen(2.0));
            p.setBrush(kPaper);
            p.drawRect(QRectF(7, 7, 18, 18));
            Wave(p, QRectF(9, 11, 14, 10), kGreen);
            Arrow(p, QPointF(7, 7), QPointF(2, 2), kBlue, 4.5);
            Arrow(p, QPointF(25, 7), QPointF(30, 2), kBlue, 4.5);
            Arrow(p, QPointF(7, 25), QPointF(2, 30), kBlue, 4.5);
            Arrow(p, QPointF(25, 25), QPointF(30, 30), kBlue, 4.5);
            break;
        case IconKind::UnZoom:
        case IconKind::ReZoom:
            HistoryArrow(p, kind == IconKind::ReZoom);
            break;
        case IconKind::Select:
            p.setPen(InkPen(1.8));
            p.setBrush(kPaper);
            p.drawPolygon(QPolygonF{QPointF(8, 3), QPointF(8, 26), QPointF(13.5, 20.5),
                                    QPointF(18, 29), QPointF(22, 27), QPointF(17.5, 19),
                                    QPointF(25, 19)});
            break;
        case IconKind::ZoomBox:
            p.setPen(QPen(kInk, 2.0, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(3, 3, 20, 16));
            Magnifier(p, QPointF(19, 19), 6.5, true);
            break;
        case IconKind::Cursor:
            Wave(p, QRectF(3, 9, 26, 14), kGreen);
            p.setPen(InkPen(2.4, kInk));
            p.drawLine(QPointF(20, 2), QPointF(20, 30));
            p.setBrush(kRed);
            p.setPen(InkPen(1.4));
            // The dot sits on the drawn wave at x = 20. The wave area starts at 3 and is 26 wide,
            // so t = 17/26. Its centre y is 9 + 14/2 = 16 and its amplitude is 14/2 = 7, which is
            // the same formula Wave uses.
            p.drawEllipse(QPointF(20, 16 - std::sin(17.0 / 26.0 * 2.0 * std::numbers::pi) * 7.0),
                          3.2, 3.2);
            break;
        case IconKind::Settings:
            p.setPen(InkPen(2.0));
            p.setBrush(QColor(0xc9, 0xd3, 0xdb));
            p.drawRoundedRect(QRectF(3, 9, 26, 14), 4, 4);
            p.setBrush(kInk);
            for (int i = 0; i < 5; ++i) {
                // Two rows of dots, 3.75 apart: five from x = 8.5 to 23.5, then four from 10.5,
                // offset half a step.
                p.drawEllipse(QPointF(8.5 + i * 3.75, 14), 1.2, 1.2);
            }
            for (int i = 0; i < 4; ++i) {
                p.drawEllipse(QPointF(10.5 + i * 3.75, 18.5), 1.2, 1.2);
            }
            break;
        case IconKind::Terminal:
            p.setPen(InkPen(2.0));
            p.setBrush(kInk);
            p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
            p.setPen(InkPen(2.2, kGreen));
            p.drawPolyline(QPolygonF{QPointF(8, 11), QPointF(13, 15), QPointF(8, 19)});
            p.drawLine(QPointF(15, 21), QPointF(23, 21));
            break;
        case IconKind::Calculator:
            p.setPen(InkPen(2.0));
            p.setBrush(QColor(0xc9, 0xd3, 0xdb));
            p.drawRoundedRect(QRectF(6, 3, 20, 26), 3, 3);
            p.setBrush(QColor(0xe3, 0xf0, 0xfc));
            p.drawRect(QRectF(9, 6, 14, 6));
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) {
                    // A 3 × 3 key pad of 3-unit squares, 5 units apart across and 4.5 units down,
                    // below the display.
                    p.drawRect(QRectF(9.5 + column * 5, 15 + row * 4.5, 3, 3));
                }
            }
            break;
        case IconKind::Editor:
            p.setPen(InkPen(2.0));
            p.setBrush(kPaper);
            p.drawPolygon(QPolygonF{QPointF(6, 3), QPointF(20, 3), QPointF(26, 9), QPointF(26, 29),
                                    QPointF(6, 29)});
            p.setPen(InkPen(1.6, kBlue));
            for (int line = 0; line < 4; ++line) {
                p.drawLine(QPointF(10, 12 + line * 4.5), QPointF(22, 12 + line * 4.5));
            }
            break;
        case IconKind::Help:
            p.setPen(InkPen(2.0));
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(16, 16), 13, 13);
            p.setPen(InkPen(3.0, kPaper));
            p.drawLine(QPointF(16, 14), QPointF(16, 23));
            p.setPen(Qt::NoPen);
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(16, 9), 2, 2);
            break;
        case IconKind::Exit:
            p.setPen(InkPen(2.0));
            p.setBrush(QColor(0xc9, 0xd3, 0xdb));
            p.drawRect(QRectF(4, 3, 14, 26));
            Arrow(p, QPointF(12, 16), QPointF(30, 16), kRed);
            break;
    }
}

// The image starts fully transparent, so whatever Paint does not cover stays see-through. The
// painter lives in its own block so that painting has ended before the image is converted and
// edited.
QPixmap Render(IconKind kind, int size, bool disabled) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / kGrid, size / kGrid);
        Paint(painter, kind);
    }
    if (disabled) {
        // Grey, light and half transparent: readable as the same picture, plainly not available.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Maps grey 0–255 into 110–210 (black ink → 110, white → 210) and multiplies alpha
                // by 3/5, so an opaque pixel drops from 255 to 153.
                const int grey = 110 + qGray(line[x]) * 100 / 255;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 3 / 5);
            }
        }
    }
    return QPixmap::fromImage(image);
}

// Draws a picture the first time a size and state of it is shown, not when the window is built:
// most of them are never shown disabled or at every size.
class DrawnIconEngine : public QIconEngine {
  public:
    // Holds the kind to draw and a cache of finished pixmaps, filled on demand by pixmap().
    explicit DrawnIconEngine(IconKind kind) : kind_(kind) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The square pixmap is drawn into the whole rect, so a non-square rect stretches it.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // The picture is square, with the smaller dimension as its side. A zero or negative side
        // returns a null pixmap and caches nothing.
        const int side = std::min(size.width(), size.height());
        if (side <= 0) {
            return {};
        }
        const bool disabled = mode == QIcon::Disabled;
        // Packs side and state into one key: side 24 gives 48 when enabled and 49 when disabled,
        // distinct for every pair. Every mode other than Disabled shares the normal picture, and
        // the state argument is ignored.
        const int key = side * 2 + (disabled ? 1 : 0);
        auto drawn = drawn_.constFind(key);
        if (drawn == drawn_.constEnd()) {
            drawn = drawn_.insert(key, Render(kind_, side, disabled));
        }
        return *drawn;
    }

    // A clone copies the kind and the pixmaps already cached.
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

  private:
    IconKind kind_;
    QHash<int, QPixmap> drawn_;
};

}  // namespace

// QIcon takes ownership of the engine, so each icon made here has its own cache.
QIcon MakeIcon(IconKind kind) {
    return QIcon(new DrawnIconEngine(kind));
}

// The frame is inset by 1 so that its 2-wide pen stays inside the image. The screen sits 5 further
// in. Three dotted lines each way cut it into quarters, and two waves cross it: red with 20 %
// margins top and bottom, yellow flatter with 35 %.
QPixmap MakeEmblem(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(1, 1, width - 2, height - 2);
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0x55, 0x5f, 0x66));
    p.drawRoundedRect(frame, 6, 6);
    const QRectF screen = frame.adjusted(5, 5, -5, -5);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawRect(screen);
    p.setPen(QPen(QColor(0, 90, 0), 1, Qt::DotLine));
    for (int i = 1; i < 4; ++i) {
        const double x = screen.left() + screen.width() * i / 4.0;
        const double y = screen.top() + screen.height() * i / 4.0;
        p.drawLine(QPointF(x, screen.top()), QPointF(x, screen.bottom()));
        p.drawLine(QPointF(screen.left(), y), QPointF(screen.right(), y));
    }
    Wave(p, screen.adjusted(2, screen.height() * 0.2, -2, -screen.height() * 0.2), Qt::red);
    Wave(p, screen.adjusted(2, screen.height() * 0.35, -2, -screen.height() * 0.35), Qt::yellow);
    return QPixmap::fromImage(image);
}

}  // namespace tracelet
