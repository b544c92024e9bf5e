/*
 * Asks for the sample period in microseconds and returns it in seconds. Edit fills the box with
 * the user's own period, if there is one, and shows which period an empty box leaves in use. It
 * then runs the modal loop and returns Choice. Choice gives three results: an empty box gives an
 * engaged outer optional with an empty inner one (use the other period), a sensible number gives
 * that period in seconds, and anything else gives an empty outer optional. Update runs on every
 * edit and enables OK and hides the problem line only when Choice has a value.
 */
#include "SamplePeriodDialog.h"

#include "measure/ChannelScaling.h"
#include "measure/SamplePeriod.h"
#include "measure/SiFormat.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tracelet {

namespace {

// Entered microseconds times this give seconds; for example, 62.5 µs becomes 6.25e-5 s.
constexpr double kSecondsPerMicrosecond = 1e-6;

// The period an empty box leaves in use.
QString OtherPeriodText(const SamplePeriod& period) {
    // A period the target states is shown ahead of a measured one; the calls-per-sample part is
    // added only when the count is above 1.
    if (const std::optional<double> stated = period.StatedSeconds()) {
        const int calls = period.StatedCallsPerSample();
        const QString line =
            calls > 1 ? QStringLiteral(", a frame every %1 calls on this line").arg(calls)
                      : QString();
        return QStringLiteral("Stated by the target: %1%2. Leave the box empty to use it.")
            .arg(FormatSi(*stated, QStringLiteral("s")), line);
    }
    // The frame rate is the inverse of the measured period, with one decimal: 0.001 s shows as
    // 1000.0 frames/s.
    if (const std::optional<double> measured = period.MeasuredSeconds()) {
        return QStringLiteral("Measured: %1 (%2 frames/s). Leave the box empty to use it.")
            .arg(FormatSi(*measured, QStringLiteral("s")))
            .arg(1.0 / *measured, 0, 'f', 1);
    }
    return QStringLiteral("Not measured yet: a run measures it. Leave the box empty to use it.");
}

}  // namespace

SamplePeriodDialog::SamplePeriodDialog(QWidget* parent)
    : QDialog(parent),
      microseconds_(new QLineEdit),
      measured_(new QLabel),
      problem_(new QLabel),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
    setObjectName(QStringLiteral("SamplePeriodDialog"));
    setWindowTitle(QStringLiteral("Sample Period"));
    microseconds_->setObjectName(QStringLiteral("PeriodEdit"));
    microseconds_->setPlaceholderText(QStringLiteral("measured"));
    measured_->setObjectName(QStringLiteral("MeasuredLabel"));
    problem_->setObjectName(QStringLiteral("PeriodProblem"));
    problem_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Sample period (\u00b5s)"), microseconds_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(measured_);
    layout->addWidget(problem_);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(microseconds_, &QLineEdit::textChanged, this, &SamplePeriodDialog::Update);
}

std::optional<std::optional<double>> SamplePeriodDialog::Edit(const SamplePeriod& period) {
    const std::optional<double> user = period.UserSeconds();
    // The user's seconds are turned back into microseconds with 12 significant digits, so a value
    // such as 62.5 reads back as typed; with no user period the box stays empty and shows its
    // placeholder.
    microseconds_->setText(user ? QString::number(*user / kSecondsPerMicrosecond, 'g', 12)
                                : QString());
    measured_->setText(OtherPeriodText(period));
    // Runs once before exec, so OK and the problem line match the prefilled text before any edit.
    Update();
    // Cancel returns an empty outer optional, which callers can tell apart from the
    // engaged-but-empty "measure" choice.
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return Choice();
}

std::optional<std::optional<double>> SamplePeriodDialog::Choice() const {
    // Text made only of spaces counts as empty, and so chooses the other period.
    if (microseconds_->text().trimmed().isEmpty()) {
        return std::optional<double>();
    }
    const std::optional<double> value = ParseDecimal(microseconds_->text());
    // The range is checked in seconds, after conversion: "1000" becomes 0.001 s before IsSensible
    // sees it.
    if (!value || !SamplePeriod::IsSensible(*value * kSecondsPerMicrosecond)) {
        return std::nullopt;
    }
    return std::optional<double>(*value * kSecondsPerMicrosecond);
}

void SamplePeriodDialog::Update() {
    const bool acceptable = Choice().has_value();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(acceptable);
    problem_->setVisible(!acceptable);
    // The text tells a non-number apart from a number out of range; it is set on every edit, even
    // while the line is hidden.
    problem_->setText(ParseDecimal(microseconds_->text())
                          ? SamplePeriod::SensibleRangeText()
                          : QStringLiteral("The sample period must be a number of microseconds, "
                                           "such as 1000 or 62.5."));
}

}  // namespace tracelet
