#pragma once

#include <QObject>

class QComboBox;
class QPushButton;
class QWidget;

namespace tracelet {

class MiddleElidedLabel;
class TerminalLog;
class UserDialogs;

// Starts and stops the log of both directions in the format picked beside its button, and shows
// the running log's file and size (for the window to place in its status bar).
class LogControls : public QObject {
    Q_OBJECT
  public:
    // The controls are made in `controlsParent`.
    LogControls(TerminalLog& log, UserDialogs& dialogs, QWidget& controlsParent, QObject* parent);

    QPushButton* const Button_Log;
    QComboBox* const LogFormatBox;
    MiddleElidedLabel* const LogStatus;

  private:
    void LogClick();
    void ShowLogStatus();

    TerminalLog& log_;
    UserDialogs& dialogs_;
};

}  // namespace tracelet
