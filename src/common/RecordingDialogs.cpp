#include "RecordingDialogs.h"

namespace tracelet {

void RecordingDialogs::ShowMessage(const QString& text, const QString& title,
                                   MessageButtons buttons) {
    messages_.push_back({text, title, buttons});
}

std::optional<QString> RecordingDialogs::AskOpenFileName(const FileDialogOptions& options) {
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
}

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
