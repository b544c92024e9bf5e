/*
 * Turns the widget's paint, resize, mouse and wheel events into calls on the shared PlotModel, and
 * paints the model through the PlotRenderer. Model signals and RequestRepaint all start one
 * single-shot timer, so a burst of changes becomes one update. A left press picks a gesture from
 * where it lands and from the model's modes. Moves then drag the axes or stretch the zoom box, and
 * the release applies the box and reports a click. The gesture, the press and last positions and
 * the Shift lock carry over between events and are reset at each left press.
 */
#include "PlotWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstdlib>

namespace tracelet {

PlotWidget::PlotWidget(PlotModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("iPlot"));
    // Move events then arrive with no button held, so MouseMoved also reports plain hovering.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(kRepaintMilliseconds);
    connect(&repaintTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&model_, &PlotModel::ViewChanged, this, &PlotWidget::RequestRepaint);
    connect(&model_, &PlotModel::ModesChanged, this, &PlotWidget::RequestRepaint);
    connect(&model_, &PlotModel::XAxisSpanChanged, this, &PlotWidget::RequestRepaint);
    connect(&model_, &PlotModel::YAxisSpanChanged, this, &PlotWidget::RequestRepaint);
    // The model gets the widget's size here; resizeEvent keeps it current from then on.
    model_.SetPlotSize(size());
}

void PlotWidget::RequestRepaint() {
    // Only an idle timer is started, so the first request sets the deadline and later ones within
    // the 16 ms add nothing: ten view changes in one refresh give a single update().
    if (!repaintTimer_.isActive()) {
        repaintTimer_.start();
    }
}

void PlotWidget::paintEvent(QPaintEvent*) {
    // The cursor's values are those of the pointer as drawn.
    if (model_.GetCursorActive()) {
        model_.ComputeCursorValues();
    }
    QPainter painter(this);
    renderer_.Paint(painter, model_, zoomBox_);
}

void PlotWidget::resizeEvent(QResizeEvent*) {
    model_.SetPlotSize(size());
}

void PlotWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        emit PopupMenuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Set for every left press, even outside the data area, so that any press and release ends in
    // Clicked; clearing the lock lets the next Shift drag choose its axis afresh.
    pressPosition_ = position;
    lastPosition_ = position;
    shiftLock_.reset();
    gesture_ = Gesture::Press;
    if (!model_.DataArea().contains(position)) {
        return;
    }
    // Tracking is turned off before the box starts; in select mode the gesture stays a plain
    // Press.
    if (model_.ZoomBoxMode()) {
        model_.DisableAllTracking();
        gesture_ = Gesture::ZoomBox;
        zoomBox_ = QRect(position, position);
    } else if (!model_.SelectMode()) {
        gesture_ = Gesture::Drag;
    }
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (gesture_ != Gesture::None && !(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a popup took the mouse): the gesture ends unapplied.
        gesture_ = Gesture::None;
        if (zoomBox_) {
            zoomBox_.reset();
            RequestRepaint();
        }
    }
    if (gesture_ == Gesture::Drag) {
        DragTo(position, event->modifiers());
    } else if (gesture_ == Gesture::ZoomBox) {
        zoomBox_ = QRect(pressPosition_, position);
        RequestRepaint();
    }
    // Emitted for every move, whether or not a gesture is running.
    emit MouseMoved(event->modifiers(), position.x(), position.y());
}

void PlotWidget::DragTo(const QPoint& position, Qt::KeyboardModifiers modifiers) {
    const QPoint delta = position - lastPosition_;
    const QRect area = model_.DataArea();
    // An empty area would make the fractions below divide by zero; lastPosition_ is left unchanged
    // so the movement is not lost.
    if (delta.isNull() || area.isEmpty()) {
        return;
    }
    lastPosition_ = position;
    GestureAxes axes = GestureAxes::Both;
    if (modifiers & Qt::ShiftModifier) {
        if (!shiftLock_) {
            // The first movement's larger component picks the axis for the rest of the drag; a tie
            // goes to X.
            shiftLock_ = std::abs(delta.x()) >= std::abs(delta.y()) ? GestureAxes::XOnly
                                                                    : GestureAxes::YOnly;
        }
        axes = *shiftLock_;
    }
    const double xFraction = static_cast<double>(delta.x()) / area.width();
    // Negated because screen rows grow downward. With a 400 by 200 area, a move of 40 px right and
    // 20 px down gives xFraction 0.1 and yFraction -0.1.
    const double yFraction = -static_cast<double>(delta.y()) / area.height();
    if (model_.GetMouseMode() == MouseMode::Scroll) {
        model_.DragScroll(xFraction, yFraction, axes);
    } else {
        model_.DragZoom(xFraction, yFraction, axes);
    }
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || gesture_ == Gesture::None) {
        return;
    }
    const QPoint position = event->position().toPoint();
    if (gesture_ == Gesture::ZoomBox) {
        // The box is cleared before the model changes, and BeforeZoomBox goes out first so
        // listeners see the box before it is applied; IsZoomBox decides whether the two corners
        // make a box at all.
        zoomBox_.reset();
        RequestRepaint();
        if (PlotModel::IsZoomBox(pressPosition_, position)) {
            emit BeforeZoomBox(QRect(pressPosition_, position));
            model_.ApplyZoomBox(pressPosition_, position);
        }
    }
    // Drags and plain presses end here too, each with one Clicked.
    gesture_ = Gesture::None;
    emit Clicked();
}

void PlotWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The first click of the pair has been reported; the release that follows is not another.
    gesture_ = Gesture::None;
    emit DoubleClicked();
}

void PlotWidget::wheelEvent(QWheelEvent* event) {
    // angleDelta counts eighths of a degree and 120 is one standard notch, so 240 gives 2 notches
    // and finer wheels give fractions.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0.0) {
        return;
    }
    event->accept();
    if (model_.GetMouseMode() == MouseMode::Scroll) {
        model_.WheelScroll(notches);
    } else {
        model_.WheelZoom(notches);
    }
}

}  // namespace tracelet
