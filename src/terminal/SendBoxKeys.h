#pragma once

#include <QObject>

class QPlainTextEdit;

namespace tracelet {

// Up and Down in the send box browse the send history once the caret cannot go further that
// way (always, for a one-line input); elsewhere they move the caret as usual.
class SendBoxKeys : public QObject {
    Q_OBJECT
  public:
    explicit SendBoxKeys(QPlainTextEdit& edit);

  signals:
    void OlderRequested();
    void NewerRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPlainTextEdit& edit_;
};

}  // namespace tracelet
