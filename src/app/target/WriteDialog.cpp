/*
 * A modal prompt that shows a caller-given place as plain text above a one-line edit. Ask returns
 * the typed text on OK and nothing otherwise. The widgets are built once, so each Ask reuses the
 * same edit and it still holds the last value typed.
 */
#include "WriteDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tracelet {

WriteDialog::WriteDialog(QWidget* parent)
    : QDialog(parent), place_(new QLabel), value_(new QLineEdit) {
    setObjectName(QStringLiteral("WriteDialog"));
    setWindowTitle(QStringLiteral("Write"));
    place_->setObjectName(QStringLiteral("WritePlace"));
    // Plain text, so any markup characters in the place show as typed instead of being read as
    // rich text.
    place_->setTextFormat(Qt::PlainText);
    value_->setObjectName(QStringLiteral("WriteValueEdit"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(place_);
    layout->addWidget(value_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<QString> WriteDialog::Ask(const QString& place) {
    place_->setText(place);
    // Selecting the old value means the first keystroke replaces it, while leaving it alone
    // resubmits it.
    value_->selectAll();
    value_->setFocus();
    // exec runs its own event loop until the dialog is accepted or rejected. Closing the window
    // counts as not Accepted, so it also gives nullopt.
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return value_->text();
}

}  // namespace tracelet
