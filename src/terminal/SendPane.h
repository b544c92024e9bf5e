#pragma once

#include "LineEnding.h"
#include "OutgoingFrame.h"
#include "SendHistory.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tracelet {

class ClickableLabel;
class SerialPort;
class TerminalLog;
class UserDialogs;
struct TerminalSettings;

// The terminal's sending side: builds the typed frame (hexadecimal or text, with the chosen line
// break, optionally with its CRC16) and sends it once or every period, keeps the send history,
// and owns the line's outgoing frame, so that whatever else sends (the macros) goes through it:
// only one write of ours is ever on its way, and bytes are counted and logged as they leave.
// Its controls sit in the window's layout; the window places them.
class SendPane : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxInputCharacters = 750;
    static constexpr int kMinAutoSendPeriodMs = 1;
    static constexpr int kMaxAutoSendPeriodMs = 9000;

    // The controls are made in `controlsParent`.
    SendPane(SerialPort& port, UserDialogs& dialogs, TerminalLog& log, QWidget& controlsParent,
             QObject* parent);

    // A frame of ours has bytes that have not left yet.
    bool LineBusy() const;
    // A periodic send drops a tick that falls due while a frame is still on its way: the line
    // decides the pace, and a frame never starts before the last one has left whole.
    void SendUnlessBusy(const QByteArray& bytes);
    LineEnding CurrentLineEnding() const;
    void StopAutoSend();
    // Send is enabled once nothing of ours is sending or on its way.
    void UpdateSendButton();

    void ApplySettings(const TerminalSettings& settings);
    void StoreSettings(TerminalSettings& settings) const;

    QCheckBox* const CheckBox1;
    QLineEdit* const Edit1;
    QPushButton* const Button_Send;
    QPushButton* const Button_Stop;
    QCheckBox* const CheckBox2;
    QLabel* const Label4;
    ClickableLabel* const Label3;
    QPushButton* const BitBtn1;
    QPlainTextEdit* const Memo1;
    QCheckBox* const CheckBoxAppendCrc;
    QLabel* const LabelLineEnding;
    QComboBox* const LineEndingBox;
    QLabel* const LabelHistory;
    QComboBox* const SendHistoryBox;

  signals:
    // A short note for the status bar.
    void StatusMessage(const QString& text);
    // "CRC16 Generate" made a CRC16, to be shown on the display.
    void Crc16Generated(const QString& shown);
    // The write on its way has ended: the line is free.
    void LineFreed();
    // The line stalled: every periodic sending stops now, before the user is told.
    void Stalled();

  private:
    void Button_SendClick();
    void Button_StopClick();
    void AutoSendTick();
    void Edit1Change();
    void Label3Click();
    void BitBtn1Click();

    // Hands the frame to the port; it is counted and logged as its bytes leave.
    void SendFrame();
    void SendBytes(const QByteArray& bytes);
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
    void ShowHistory();
    void HistoryPicked(int index);

    SerialPort& port_;
    UserDialogs& dialogs_;
    TerminalLog& log_;
    QByteArray sendFrame_;
    int autoSendPeriod_ = 30;
    std::int64_t sentCount_ = 0;
    OutgoingFrame outgoing_;
    QTimer autoSendTimer_{this};
    SendHistory history_;
};

}  // namespace tracelet
