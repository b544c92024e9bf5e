#pragma once

#include "TerminalLog.h"
#include "TerminalSettings.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QPushButton;

namespace tracelet {

class ClickableLabel;
class LogControls;
class MacroBar;
class ReceivePane;
class SendPane;
class SerialPort;
class UserDialogs;

// The serial terminal "DAzo Assistant": opens and closes the shared port by hand, shows every
// received byte in hexadecimal or as text, and sends typed frames once or periodically, with an
// optional CRC16. Closing the window only hides it; its counters and texts stay.
// Beyond that, each off until the user turns it on: a send history (drop-down, Up/Down in the
// send box), the line break sent for text frames, eight macro buttons (each optionally
// periodic), a hex dump view and time stamps for received blocks, and a log file of both
// directions. Given a settings file, the history, the macros and the view choices are kept in it.
// The window keeps the port, the status bar and the settings; receiving, sending, the macros and
// the log are parts of their own, whose controls it places and wires.
class TSComAssistantForm : public QMainWindow {
    Q_OBJECT
  public:
    // settingsPath: tracelet.ini, read now and written when the window closes and when a macro
    // changes; empty keeps nothing.
    TSComAssistantForm(SerialPort& port, UserDialogs& dialogs, QWidget* parent = nullptr,
                       QString settingsPath = {});

    // Shows the window application-modal and returns once it has been closed.
    void ShowModal();

    // The history, line break, macros and view choices as the window has them.
    TerminalSettings CurrentSettings() const;
    // Shows these choices as if the user had made them, and keeps them in the settings file.
    void UseSettings(const TerminalSettings& settings);

  public slots:
    // The port summary shown in the status bar.
    void SetPortSummary(const QString& summary);

  signals:
    // "DAzo Setup" or a click on the status bar: the port settings dialog should be shown, and
    // the new summary passed to SetPortSummary once it has closed.
    void SetupRequested();
    // The terminal has opened the port: the current port summary should be passed to
    // SetPortSummary, so the status bar names the port that is now open.
    void PortOpened();
    // The window was closed (and is now hidden).
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void PlaceControls();
    void KeepTabOrder();
    void ConnectControls();
    void ApplySettings(const TerminalSettings& settings);
    void SaveSettings();
    void ShowStatusMessage(const QString& text);

    void Button_OpenCloseClick();
    void OpenPort();
    void ClosePort();
    void EnterClosedState();
    void HandleDeviceLost(const QString& displayName);

    SerialPort& port_;
    UserDialogs& dialogs_;
    bool terminalPortOpen_ = false;

    QString settingsPath_;
    TerminalSettings savedSettings_;
    TerminalLog log_;

    QAction* DAzoSetup = nullptr;
    QPushButton* Button_OpenClose = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label2 = nullptr;
    ClickableLabel* StatusText = nullptr;

    ReceivePane* receive_ = nullptr;
    SendPane* send_ = nullptr;
    LogControls* logControls_ = nullptr;
    MacroBar* macroBar_ = nullptr;
};

}  // namespace tracelet
