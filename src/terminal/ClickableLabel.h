#pragma once

#include <QLabel>

namespace tracelet {

// A label that reports a left click, for the counters and the status text.
class ClickableLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tracelet
