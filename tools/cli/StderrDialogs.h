#pragma once

#include "common/UserDialogs.h"

namespace tracelet::cli {

// Messages go to stderr; there is nobody to answer a question or a file dialog.
class StderrDialogs : public UserDialogs {
  public:
    void ShowMessage(const QString& text, const QString& title = {},
                     MessageButtons buttons = MessageButtons::Ok) override;
    // A mistake in the arguments: the tool's name, the text and the usage.
    virtual void ShowUsageError(const QString& text);
    // Nobody can answer: the cautious No.
    bool AskYesNo(const QString& text) override {
        ShowMessage(text);
        return false;
    }
    std::optional<QString> AskOpenFileName(const FileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<QString> AskSaveFileName(const FileDialogOptions&) override {
        return std::nullopt;
    }

    int MessageCount() const { return count_; }

  private:
    int count_ = 0;
};

}  // namespace tracelet::cli
