#pragma once

#include "common/UserDialogs.h"

class QWidget;

namespace tracelet {

// The real dialogs: QMessageBox and QFileDialog, parented to the active window. The file dialogs
// start in the folder of the file picked last in this session.
class QtUserDialogs : public UserDialogs {
  public:
    void ShowMessage(const QString& text, const QString& title = {},
                     MessageButtons buttons = MessageButtons::Ok) override;
    bool AskYesNo(const QString& text) override;
    std::optional<QString> AskOpenFileName(const FileDialogOptions& options) override;
    std::optional<QString> AskSaveFileName(const FileDialogOptions& options) override;

  private:
    std::optional<QString> RunFileDialog(const FileDialogOptions& options, bool save);

    QString lastFolder_;
};

// "Data(*.dat)|*.dat" -> "Data(*.dat) (*.dat)" in Qt's filter syntax.
QString ToQtFilter(const QString& filter);

}  // namespace tracelet
