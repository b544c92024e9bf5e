/*
 * Records each message and file request in order, and answers from two first-in, first-out queues:
 * one of file answers and one of yes/no answers, each taken by the matching ask call.
 */
#include "RecordingDialogs.h"

namespace tracelet {

void RecordingDialogs::ShowMessage(const QString& text, const QString& title,
                                   MessageButtons buttons) {
    messages_.push_back({text, title, buttons});
}

bool RecordingDialogs::AskYesNo(const QString& text) {
    // Recorded with an empty title, so the question appears in MessageTexts beside the ordinary
    // messages.
    messages_.push_back({text, {}, MessageButtons::OkCancel});
    if (yesNoAnswers_.empty()) {
        return false;
    }
    const bool yes = yesNoAnswers_.front();
    yesNoAnswers_.pop_front();
    return yes;
}

std::optional<QString> RecordingDialogs::AskOpenFileName(const FileDialogOptions& options) {
    // The request is recorded before the answer is taken, so even a cancelled dialog leaves its
    // options in FileRequests.
    fileRequests_.push_back({false, options});
    return NextAnswer();
}

std::optional<QString> RecordingDialogs::AskSaveFileName(const FileDialogOptions& options) {
    fileRequests_.push_back({true, options});
    return NextAnswer();
}

void RecordingDialogs::QueueFileAnswer(std::optional<QString> answer) {
    answers_.push_back({answer.has_value(), answer.value_or(QString())});
}

QStringList RecordingDialogs::MessageTexts() const {
    QStringList texts;
    for (const auto& message : messages_) {
        texts << message.text;
    }
    return texts;
}

void RecordingDialogs::Clear() {
    messages_.clear();
    fileRequests_.clear();
    answers_.clear();
    yesNoAnswers_.clear();
}

// Each queued entry, a cancel included, is used by exactly one later dialog: queuing nullopt then
// "a.dat" cancels the first dialog and answers the second with "a.dat".
std::optional<QString> RecordingDialogs::NextAnswer() {
    if (answers_.empty()) {
        return std::nullopt;
    }
    const ScriptedAnswer answer = answers_.front();
    answers_.pop_front();
    if (!answer.chosen) {
        return std::nullopt;
    }
    return answer.path;
}

}  // namespace tracelet
