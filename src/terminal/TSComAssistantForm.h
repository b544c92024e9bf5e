#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tracelet {

class ClickableLabel;
class SerialPort;
class UserDialogs;

// The serial terminal "DAzo Assistant": opens and closes the shared port by hand, shows every
// received byte in hexadecimal or as text, and sends typed frames once or periodically, with an
// optional CRC16. Closing the window only hides it; its counters and texts stay.
class TSComAssistantForm : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kReceivePeriodMs = 200;
    static constexpr std::size_t kReceiveBlockSize = 8192;  // as SerialPort::kReadBound
    static constexpr int kMaxInputCharacters = 750;
    static constexpr int kMinAutoSendPeriodMs = 1;
    static constexpr int kMaxAutoSendPeriodMs = 9000;

    TSComAssistantForm(SerialPort& port, UserDialogs& dialogs, QWidget* parent = nullptr);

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

    void Button_OpenCloseClick();
    void Button_StopReceiveClick();
    void Label1Click();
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
    // Hands the frame to the port and counts it; a write that cannot start counts too.
    void SendFrame();
    // The input as one frame of at most maxLength bytes, or nothing after telling the user why.
    std::optional<QByteArray> BuildFrameFromInput(std::size_t maxLength);
    QString InputText() const;
    void ShowSentCount();

    SerialPort& port_;
    UserDialogs& dialogs_;

    bool terminalPortOpen_ = false;
    bool receiveEnabled_ = true;
    std::int64_t receivedCount_ = 0;
    bool crPending_ = false;
    QTimer receiveTimer_{this};
    std::array<std::uint8_t, kReceiveBlockSize> receiveBlock_{};

    QByteArray sendFrame_;
    int autoSendPeriod_ = 30;
    std::int64_t sentCount_ = 0;
    QTimer autoSendTimer_{this};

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
};

}  // namespace tracelet
