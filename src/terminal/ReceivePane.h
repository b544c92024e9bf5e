#pragma once

#include "ArrivedBytes.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tracelet {

class ClickableLabel;
class SerialPort;
class TerminalLog;
struct TerminalSettings;

// The terminal's receiving side: reads the port every kReadPeriodMs, so that each byte is stamped
// and logged close to its arrival, and shows what was read every kReceivePeriodMs in hexadecimal,
// as text or as a hex dump, optionally each block under its time, counting every byte.
// Its controls sit in the window's layout; the window places them.
class ReceivePane : public QObject {
    Q_OBJECT
  public:
    static constexpr int kReceivePeriodMs = 200;
    static constexpr int kReadPeriodMs = 10;
    static constexpr std::size_t kReceiveBlockSize = 8192;  // as SerialPort::kReadBound

    // The controls are made in `controlsParent`.
    ReceivePane(SerialPort& port, TerminalLog& log, QWidget& controlsParent, QObject* parent);

    // The port has been opened: receiving starts unless the user switched it off.
    void PortOpened();
    // Shows and counts what was read so far, then reads no more until started again.
    void StopReceiving();
    // Adds text to the display as received bytes are added.
    void Show(const QString& text);

    void ApplySettings(const TerminalSettings& settings);
    void StoreSettings(TerminalSettings& settings) const;

    QPlainTextEdit* const Memo2;
    QPushButton* const Button_StopReceive;
    QCheckBox* const CheckBox3;
    QLabel* const Label6;
    ClickableLabel* const Label1;
    QCheckBox* const CheckBoxHexDump;
    QCheckBox* const CheckBoxTimestamps;

  private:
    void Button_StopReceiveClick();
    void Label1Click();
    void StartReceiving();
    // Takes what the port holds into arrived_, stamped and logged now.
    void ReadArrived();
    void ReceiveTick();

    SerialPort& port_;
    TerminalLog& log_;
    bool receiveEnabled_ = true;
    std::int64_t receivedCount_ = 0;
    bool crPending_ = false;
    QTimer receiveTimer_{this};
    QTimer readTimer_{this};
    std::array<std::uint8_t, kReceiveBlockSize> receiveBlock_{};
    ArrivedBytes arrived_{kReceiveBlockSize};
};

}  // namespace tracelet
