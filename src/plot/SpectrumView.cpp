/*
 * A widget that keeps the picture it was last shown, paints it over its whole rect, and reports
 * through PointerMoved which bin the mouse is over. It uses the renderer's DataArea and BinAt, so
 * hit-testing matches the columns as drawn.
 */
#include "SpectrumView.h"

#include <QMouseEvent>
#include <QPainter>

namespace tracelet {

SpectrumView::SpectrumView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SpectrumView"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 140);
}

void SpectrumView::Show(SpectrumPicture picture) {
    picture_ = std::move(picture);
    update();
}

std::optional<std::size_t> SpectrumView::BinAt(const QPoint& position) const {
    const QRect data = SpectrumRenderer::DataArea(rect());
    // Rows above or below the curves give nothing; the renderer's BinAt checks only columns.
    if (position.y() < data.top() || position.y() > data.bottom()) {
        return std::nullopt;
    }
    return SpectrumRenderer::BinAt(data, picture_.Bins(), position.x());
}

void SpectrumView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    renderer_.Paint(painter, rect(), picture_);
}

void SpectrumView::mouseMoveEvent(QMouseEvent* event) {
    emit PointerMoved(BinAt(event->position().toPoint()));
}

void SpectrumView::leaveEvent(QEvent*) {
    emit PointerMoved(std::nullopt);
}

}  // namespace tracelet
