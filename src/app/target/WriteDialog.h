#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace tracelet {

// Asks for the value to write at a place the caller describes; it only asks, the caller reads
// the text.
class WriteDialog : public QDialog {
    Q_OBJECT
  public:
    explicit WriteDialog(QWidget* parent = nullptr);

    // The typed text, or nothing when the user cancelled. The box keeps the last value typed.
    std::optional<QString> Ask(const QString& place);

  private:
    QLabel* place_;
    QLineEdit* value_;
};

}  // namespace tracelet
