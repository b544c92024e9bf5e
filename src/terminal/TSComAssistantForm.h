#pragma once

#include "ArrivedBytes.h"
#include "LineEnding.h"
#include "Macro.h"
#include "MacroRepeater.h"
#include "OutgoingFrame.h"
#include "SendHistory.h"
#include "TerminalLog.h"
#include "TerminalSettings.h"

#include <QByteArray>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tracelet {

class ClickableLabel;
class MiddleElidedLabel;
class SerialPort;
class UserDialogs;

// The serial terminal "DAzo Assistant": opens and closes the shared port by hand, shows every
// received byte in hexadecimal or as text, and sends typed frames once or periodically, with an
// optional CRC16. Closing the window only hides it; its counters and texts stay.
// Beyond that, each off until the user turns it on: a send history (drop-down, Up/Down in the
// send box), the line break sent for text frames, eight macro buttons (each optionally
// periodic), a hex dump view and time stamps for received blocks, and a log file of both
// directions. Given a settings file, the history, the macros and the view choices are kept in it.
class TSComAssistantForm : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kReceivePeriodMs = 200;
    // How often arriving bytes are read, so their time stamps are this close to their arrival.
    static constexpr int kReadPeriodMs = 10;
    static constexpr std::size_t kReceiveBlockSize = 8192;  // as SerialPort::kReadBound
    static constexpr int kMaxInputCharacters = 750;
    static constexpr int kMinAutoSendPeriodMs = 1;
    static constexpr int kMaxAutoSendPeriodMs = 9000;

    // settingsPath: tracelet.ini, read now and written when the window closes and when a macro
    // changes; empty keeps nothing.
    TSComAssistantForm(SerialPort& port, UserDialogs& dialogs, QWidget* parent = nullptr,
                       QString settingsPath = {});

    // Shows the window application-modal and returns once it has been closed.
    void ShowModal();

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
    void ConnectControls();
    QLayout* BuildMacroRow();
    void ApplySettings(const TerminalSettings& settings);
    TerminalSettings CurrentSettings() const;
    void SaveSettings();

    void Button_OpenCloseClick();
    void Button_StopReceiveClick();
    void Label1Click();
    void StartReceiving();
    void StopReceiving();
    // Takes what the port holds into arrived_, stamped and logged now.
    void ReadArrived();
    void ReceiveTick();
    void HandleDeviceLost(const QString& displayName);

    void Button_SendClick();
    void Button_StopClick();
    void AutoSendTick();
    void Edit1Change();
    void Label3Click();
    void BitBtn1Click();

    void OpenPort();
    void ClosePort();
    void EnterClosedState();
    void StopAutoSend();
    void UpdateSendButton();
    // A frame of ours has bytes that have not left yet.
    bool LineBusy() const;
    // Hands the frame to the port; it is counted and logged as its bytes leave.
    void SendFrame();
    void SendBytes(const QByteArray& bytes);
    // A periodic send drops a tick that falls due while a frame is still on its way: the line
    // decides the pace, and a frame never starts before the last one has left whole.
    void SendUnlessBusy(const QByteArray& bytes);
    void BytesLeft(qint64 count);
    void WriteEnded();
    // The line has taken nothing for longer than the write's bound: periodic sending stops, and
    // the rest of the frame goes only if the line takes data again.
    void WriteStalled();
    // The input as one frame of at most maxLength bytes, or nothing after telling the user why.
    std::optional<QByteArray> BuildFrameFromInput(std::size_t maxLength);
    SendInput CurrentInput() const;
    void ShowInput(const SendInput& input);
    void ShowSentCount();
    LineEnding CurrentLineEnding() const;

    void ShowHistory();
    void HistoryPicked(int index);
    void MacroClicked(std::size_t index);
    void SendMacro(std::size_t index);
    void EditMacro(std::size_t index);
    void ShowMacro(std::size_t index);
    void LogClick();
    void ShowLogStatus();

    SerialPort& port_;
    UserDialogs& dialogs_;

    bool terminalPortOpen_ = false;
    bool receiveEnabled_ = true;
    std::int64_t receivedCount_ = 0;
    bool crPending_ = false;
    QTimer receiveTimer_{this};
    QTimer readTimer_{this};
    std::array<std::uint8_t, kReceiveBlockSize> receiveBlock_{};
    ArrivedBytes arrived_{kReceiveBlockSize};

    QByteArray sendFrame_;
    int autoSendPeriod_ = 30;
    std::int64_t sentCount_ = 0;
    OutgoingFrame outgoing_;
    QTimer autoSendTimer_{this};

    QString settingsPath_;
    TerminalSettings savedSettings_;
    SendHistory history_;
    MacroSet macros_;
    MacroRepeater macroRepeater_;
    TerminalLog log_;

    QAction* DAzoSetup = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* Button_OpenClose = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button_StopReceive = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    ClickableLabel* Label1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button_Send = nullptr;
    QPushButton* Button_Stop = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    ClickableLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    ClickableLabel* StatusText = nullptr;

    QCheckBox* CheckBoxHexDump = nullptr;
    QCheckBox* CheckBoxTimestamps = nullptr;
    QCheckBox* CheckBoxAppendCrc = nullptr;
    QComboBox* LineEndingBox = nullptr;
    QComboBox* SendHistoryBox = nullptr;
    std::array<QPushButton*, kMacroCount> macroButtons_{};
    QPushButton* Button_Log = nullptr;
    QComboBox* LogFormatBox = nullptr;
    MiddleElidedLabel* LogStatus = nullptr;
};

}  // namespace tracelet
