#pragma once

#include <QString>

#include <optional>

namespace tracelet {

enum class MessageButtons { Ok, OkCancel };

// What a file dialog shows: "Data(*.dat)|*.dat" style filter, default suffix without the dot.
struct FileDialogOptions {
    QString filter;
    QString defaultSuffix;
    bool confirmOverwrite = false;
};

// Every message box and file dialog of the program goes through this interface, so that tests
// can read the texts and script the answers.
class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    // An empty title means the program's name.
    virtual void ShowMessage(const QString& text, const QString& title = {},
                             MessageButtons buttons = MessageButtons::Ok) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> AskOpenFileName(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> AskSaveFileName(const FileDialogOptions& options) = 0;
};

}  // namespace tracelet
