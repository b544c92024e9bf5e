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
    connect(this, &QLineEdit::textEdited, this, &TitleEdit::KeepWithinLimits);
}

void TitleEdit::SetTitle(const QString& title) {
    accepted_ = title;
    setText(title);
}

void TitleEdit::KeepWithinLimits(const QString& edited) {
    const qsizetype limit = std::max<qsizetype>(kMaxTypedLength, accepted_.size());
    if (edited.size() <= limit && IsLatin1(edited)) {
        accepted_ = edited;
        return;
    }
    // What the edit replaced: the part between the unchanged beginning and end.
    const qsizetype shorter = std::min(edited.size(), accepted_.size());
    qsizetype prefix = 0;
    while (prefix < shorter && edited[prefix] == accepted_[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           edited[edited.size() - 1 - suffix] == accepted_[accepted_.size() - 1 - suffix]) {
        ++suffix;
    }
    const QString inserted = edited.mid(prefix, edited.size() - prefix - suffix);
    // A character outside Latin-1 refuses the whole input; a long paste keeps what fits, as a
    // length-limited edit does.
    const qsizetype room = limit - (prefix + suffix);
    const QString kept = IsLatin1(inserted)
                             ? inserted.left(std::max<qsizetype>(room, 0))
                             : accepted_.mid(prefix, accepted_.size() - prefix - suffix);
    accepted_ = edited.left(prefix) + kept + edited.right(suffix);
    setText(accepted_);
    setCursorPosition(static_cast<int>(prefix + (IsLatin1(inserted) ? kept.size() : 0)));
}

}  // namespace tracelet
