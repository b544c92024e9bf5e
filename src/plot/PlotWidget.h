#pragma once

#include "PlotModel.h"
#include "PlotRenderer.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace tracelet {

// The plot on screen: paints the model and turns mouse and wheel into model calls. The main
// window connects the signals to its handlers.
class PlotWidget : public QWidget {
    Q_OBJECT
  public:
    // Repaints are coalesced to at most one per this many milliseconds (about the screen rate).
    static constexpr int kRepaintMilliseconds = 16;

    explicit PlotWidget(PlotModel& model, QWidget* parent = nullptr);

    // Asks for a repaint soon; many requests within one screen refresh give one paint.
    void RequestRepaint();

  signals:
    // iPlotClick: a press and release of the left button, moved or not.
    void Clicked();
    // iPlotDblClick.
    void DoubleClicked();
    // iPlotMouseMove: pixel coordinates within the plot.
    void MouseMoved(Qt::KeyboardModifiers modifiers, int x, int y);
    // iPlotBeforeZoomBox: raised just before a zoom box is applied, with the box in pixels.
    void BeforeZoomBox(const QRect& box);
    // A right click: the window opens its popup menu at this global position.
    void PopupMenuRequested(const QPoint& globalPosition);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // What the left button started: a drag of the axes, a zoom box, or a plain press (select
    // mode, or outside the data area) that only ends in a click.
    enum class Gesture { None, Drag, ZoomBox, Press };

    void DragTo(const QPoint& position, Qt::KeyboardModifiers modifiers);

    PlotModel& model_;
    PlotRenderer renderer_;
    QTimer repaintTimer_;
    Gesture gesture_ = Gesture::None;
    QPoint pressPosition_;
    QPoint lastPosition_;
    std::optional<GestureAxes> shiftLock_;  // the axis of a Shift drag's first movement
    std::optional<QRect> zoomBox_;
};

}  // namespace tracelet
