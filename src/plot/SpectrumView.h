#pragma once

#include "SpectrumRenderer.h"

#include <QWidget>

#include <optional>

namespace tracelet {

// The spectrum on screen: paints the picture it is given and tells which bin the mouse is over.
class SpectrumView : public QWidget {
    Q_OBJECT
  public:
    explicit SpectrumView(QWidget* parent = nullptr);

    void Show(SpectrumPicture picture);
    const SpectrumPicture& Picture() const { return picture_; }
    // The bin under a point of the widget; nothing outside the curves' area.
    std::optional<std::size_t> BinAt(const QPoint& position) const;

  signals:
    // The mouse moved over bin k, or left the curves (nothing).
    void PointerMoved(std::optional<std::size_t> bin);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    SpectrumRenderer renderer_;
    SpectrumPicture picture_;
};

}  // namespace tracelet
