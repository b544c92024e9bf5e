#pragma once

#include "UserDialogs.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace tracelet {

// A UserDialogs that shows nothing: it records every message and answers file dialogs from a
// script. Used by tests and by the headless tools.
class RecordingDialogs : public UserDialogs {
  public:
    struct Message {
        QString text;
        QString title;
        MessageButtons buttons;
    };
    struct FileRequest {
        bool save;
        FileDialogOptions options;
    };

    void ShowMessage(const QString& text, const QString& title = {},
                     MessageButtons buttons = MessageButtons::Ok) override;
    // Recorded as a message with OkCancel buttons; answered from QueueYesNoAnswer, else No.
    bool AskYesNo(const QString& text) override;
    std::optional<QString> AskOpenFileName(const FileDialogOptions& options) override;
    std::optional<QString> AskSaveFileName(const FileDialogOptions& options) override;

    // Answers for the next file dialogs, in order; nothing (std::nullopt) means "Cancel".
    // A dialog with no scripted answer is cancelled.
    void QueueFileAnswer(std::optional<QString> answer);

    void QueueYesNoAnswer(bool yes) { yesNoAnswers_.push_back(yes); }

    const std::vector<Message>& Messages() const { return messages_; }
    QStringList MessageTexts() const;
    const std::vector<FileRequest>& FileRequests() const { return fileRequests_; }
    void Clear();

  private:
    std::optional<QString> NextAnswer();

    std::vector<Message> messages_;
    std::vector<FileRequest> fileRequests_;
    struct ScriptedAnswer {
        bool chosen;
        QString path;
    };
    std::deque<ScriptedAnswer> answers_;
    std::deque<bool> yesNoAnswers_;
};

}  // namespace tracelet
