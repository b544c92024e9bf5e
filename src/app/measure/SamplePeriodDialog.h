#pragma once

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace tracelet {

class SamplePeriod;

// The time between two samples in microseconds, as the firmware samples. Left empty, the
// period measured from the host clock during a run applies, which the dialog shows.
class SamplePeriodDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SamplePeriodDialog(QWidget* parent = nullptr);

    // Returns the user's choice when accepted: a period in seconds, or nothing for "measure".
    std::optional<std::optional<double>> Edit(const SamplePeriod& period);

    // The period the edit describes: empty -> measured (an empty inner value); nothing while the
    // text is not a number of microseconds within 1 ns .. 1 hour (a line says so).
    std::optional<std::optional<double>> Choice() const;

  private:
    void Update();

    QLineEdit* microseconds_;
    QLabel* measured_;
    QLabel* problem_;
    QDialogButtonBox* buttons_;
};

}  // namespace tracelet
