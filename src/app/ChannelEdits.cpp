#include "ChannelEdits.h"

#include <QFocusEvent>
#include <QValidator>

#include <algorithm>

namespace tracelet {

namespace {

// Turns what is typed to upper case and accepts everything else as it is.
class UpperCaseValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*position*/) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

bool IsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

ExitLineEdit::ExitLineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

void ExitLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The window losing activation, a popup and the menu bar reached by Alt only borrow the
    // focus; it comes back to this edit afterwards.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
        reason != Qt::MenuBarFocusReason) {
        emit Exited();
    }
}

AddressEdit::AddressEdit(QWidget* parent) : ExitLineEdit(QStringLiteral("00000000"), parent) {
    setMaxLength(kMaxLength);
    setValidator(new UpperCaseValidator(this));
}

TitleEdit::TitleEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TitleEdit::RefuseIfTooLong);
}

void TitleEdit::SetTitle(const QString& title) {
    accepted_ = title;
    setText(title);
}

void TitleEdit::RefuseIfTooLong(const QString& edited) {
    const bool tooLong = edited.size() > kMaxTypedLength && edited.size() > accepted_.size();
    if (!tooLong && IsLatin1(edited)) {
        accepted_ = edited;
        return;
    }
    // Put back the text before the edit, with the caret where the refused input began.
    const qsizetype inserted = edited.size() - accepted_.size();
    const int cursor = static_cast<int>(std::clamp<qsizetype>(
        cursorPosition() - std::max<qsizetype>(inserted, 0), 0, accepted_.size()));
    setText(accepted_);
    setCursorPosition(cursor);
}

}  // namespace tracelet
