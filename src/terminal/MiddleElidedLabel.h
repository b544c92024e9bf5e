#pragma once

#include <QLabel>
#include <QString>

namespace tracelet {

// A one-line label of a fixed beginning, a middle part and a fixed end (as "Log: ", a path and
// its size): when the label is narrower than the whole text, the middle part is shortened in its
// middle, so the beginning and the end always show. The tooltip holds the middle part whole.
class MiddleElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr);

    void SetParts(const QString& start, const QString& middle, const QString& end);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();

    QString start_;
    QString middle_;
    QString end_;
};

}  // namespace tracelet
