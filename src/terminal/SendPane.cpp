/*
 * Runs the terminal's sending side. It turns the send box into a frame, optionally with a CRC16,
 * sends it once or on a timer, and tracks it in outgoing_ while the port reports bytes written, a
 * finished write or a stalled line. Sent bytes are counted and logged only as the port reports
 * them gone. The Send button stays off while auto-sending or while a frame or port write is
 * pending. Each frame sent is added to the history, which the history box and Up/Down in the send
 * box browse.
 */
#include "SendPane.h"

#include "CharacterLimit.h"
#include "ClickableLabel.h"
#include "DisplayText.h"
#include "InputText.h"
#include "SendBoxKeys.h"
#include "SendFrame.h"
#include "TerminalControls.h"
#include "TerminalLog.h"
#include "TerminalSettings.h"
#include "common/StrToInt.h"
#include "common/UserDialogs.h"
#include "serial/SerialPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <chrono>

namespace tracelet {

SendPane::SendPane(SerialPort& port, UserDialogs& dialogs, TerminalLog& log,
                   QWidget& controlsParent, QObject* parent)
    : QObject(parent),
      CheckBox1(Named(new QCheckBox(QStringLiteral("Auto Send Period(ms)"), &controlsParent),
                      QStringLiteral("CheckBox1"))),
      Edit1(Named(new QLineEdit(&controlsParent), QStringLiteral("Edit1"))),
      Button_Send(Named(new QPushButton(QStringLiteral("Send"), &controlsParent),
                        QStringLiteral("Button_Send"))),
      Button_Stop(Named(new QPushButton(QStringLiteral("Stop Sending"), &controlsParent),
                        QStringLiteral("Button_Stop"))),
      CheckBox2(Named(new QCheckBox(QStringLiteral("HEX Format Send"), &controlsParent),
                      QStringLiteral("CheckBox2"))),
      Label4(Named(new QLabel(QStringLiteral("Send data count:"), &controlsParent),
                   QStringLiteral("Label4"))),
      Label3(CounterLabel(QStringLiteral("Label3"), &controlsParent)),
      BitBtn1(Named(new QPushButton(QStringLiteral("CRC16 Generate"), &controlsParent),
                    QStringLiteral("BitBtn1"))),
      Memo1(Named(new QPlainTextEdit(&controlsParent), QStringLiteral("Memo1"))),
      CheckBoxAppendCrc(Named(new QCheckBox(QStringLiteral("Append CRC16"), &controlsParent),
                              QStringLiteral("CheckBoxAppendCrc"))),
      LabelLineEnding(Named(new QLabel(QStringLiteral("Line break:"), &controlsParent),
                            QStringLiteral("LabelLineEnding"))),
      LineEndingBox(Named(new QComboBox(&controlsParent), QStringLiteral("LineEndingBox"))),
      LabelHistory(Named(new QLabel(QStringLiteral("History:"), &controlsParent),
                         QStringLiteral("LabelHistory"))),
      SendHistoryBox(Named(new QComboBox(&controlsParent), QStringLiteral("SendHistoryBox"))),
      port_(port),
      dialogs_(dialogs),
      log_(log) {
    autoSendTimer_.setObjectName(QStringLiteral("AutoSendTimer"));
    autoSendTimer_.setTimerType(Qt::PreciseTimer);

    Edit1->setText(QString::number(autoSendPeriod_));
    Edit1->setMaxLength(4);
    Edit1->setFixedWidth(50);
    CheckBox2->setChecked(true);
    BitBtn1->setMinimumWidth(150);
    BitBtn1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QFont crcFont = BitBtn1->font();
    crcFont.setBold(true);
    BitBtn1->setFont(crcFont);
    Memo1->setFont(TerminalFont());
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFixedHeight(110);
    LimitCharacters(*Memo1, kMaxInputCharacters);
    CheckBoxAppendCrc->setToolTip(QStringLiteral("Send each frame with its CRC16, low byte first"));
    for (LineEnding ending : kLineEndings) {
        LineEndingBox->addItem(LineEndingName(ending));
    }
    LineEndingBox->setToolTip(QStringLiteral("What a line break in a text frame is sent as"));
    LabelLineEnding->setBuddy(LineEndingBox);
    SendHistoryBox->setPlaceholderText(
        QStringLiteral("Frames sent before: pick one, or press Up/Down in the send box"));
    SendHistoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SendHistoryBox->setMinimumContentsLength(20);
    LabelHistory->setBuddy(SendHistoryBox);

    connect(Button_Send, &QPushButton::clicked, this, &SendPane::Button_SendClick);
    connect(Button_Stop, &QPushButton::clicked, this, &SendPane::Button_StopClick);
    connect(&autoSendTimer_, &QTimer::timeout, this, &SendPane::AutoSendTick);
    connect(Edit1, &QLineEdit::textChanged, this, &SendPane::Edit1Change);
    connect(Label3, &ClickableLabel::clicked, this, &SendPane::Label3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &SendPane::BitBtn1Click);

    // Queued, so these slots run from the event loop after the port's own code has returned, never
    // inside it.
    connect(&port_, &SerialPort::BytesWritten, this, &SendPane::BytesLeft, Qt::QueuedConnection);
    connect(&port_, &SerialPort::WriteFinished, this, &SendPane::WriteEnded, Qt::QueuedConnection);
    connect(&port_, &SerialPort::WriteStalled, this, &SendPane::WriteStalled, Qt::QueuedConnection);

    connect(SendHistoryBox, &QComboBox::activated, this, &SendPane::HistoryPicked);
    // Parented to Memo1, so it is deleted with the send box.
    auto* keys = new SendBoxKeys(*Memo1);
    connect(keys, &SendBoxKeys::OlderRequested, this, [this] {
        // The send box's input is kept when browsing starts and comes back once browsing passes
        // the newest entry.
        if (const std::optional<SendInput> older = history_.Older(CurrentInput())) {
            ShowInput(*older);
        }
    });
    connect(keys, &SendBoxKeys::NewerRequested, this, [this] {
        if (const std::optional<SendInput> newer = history_.Newer()) {
            ShowInput(*newer);
        }
    });
}

void SendPane::ApplySettings(const TerminalSettings& settings) {
    history_.SetEntries(settings.history);
    ShowHistory();
    // The combo's items follow kLineEndings; CurrentLineEnding maps the index back through the
    // same list.
    LineEndingBox->setCurrentIndex(static_cast<int>(settings.lineEnding));
}

void SendPane::StoreSettings(TerminalSettings& settings) const {
    settings.history = history_.Entries();
    settings.lineEnding = CurrentLineEnding();
}

SendInput SendPane::CurrentInput() const {
    return {FrameInputText(*Memo1), CheckBox2->isChecked() ? SendFormat::Hex : SendFormat::Text,
            CheckBoxAppendCrc->isChecked()};
}

void SendPane::ShowInput(const SendInput& input) {
    Memo1->setPlainText(input.text);
    Memo1->moveCursor(QTextCursor::End);
    CheckBox2->setChecked(input.format == SendFormat::Hex);
    CheckBoxAppendCrc->setChecked(input.crc);
}

LineEnding SendPane::CurrentLineEnding() const {
    // An index of -1 (no item chosen) falls back to the first line ending.
    return kLineEndings[static_cast<std::size_t>(std::max(0, LineEndingBox->currentIndex()))];
}

std::optional<QByteArray> SendPane::BuildFrameFromInput(std::size_t maxLength) {
    const SendInput input = CurrentInput();
    SendFrameResult result =
        BuildSendFrame(input.text, input.format, maxLength, CurrentLineEnding());
    switch (result.error) {
        case SendFrameError::None:
            return std::move(result.frame);
        case SendFrameError::InvalidData:
            dialogs_.ShowMessage(QStringLiteral("invalid data!"));
            break;
        case SendFrameError::TooLong:
            dialogs_.ShowMessage(FrameTooLongText(maxLength));
            break;
    }
    // Each failure has shown its message; callers only stop.
    return std::nullopt;
}

void SendPane::Button_SendClick() {
    // Off at once, so no second click lands while a message box runs its own event loop;
    // UpdateSendButton below restores what the line allows.
    Button_Send->setEnabled(false);
    const bool crc = CheckBoxAppendCrc->isChecked();
    std::optional<QByteArray> frame =
        BuildFrameFromInput(crc ? kMaxFrameLengthBeforeCrc : kMaxFrameLength);
    if (frame) {
        sendFrame_ = crc ? AppendCrc16(*frame) : std::move(*frame);
        // Only an input that built a frame goes into the history.
        history_.Add(CurrentInput());
        ShowHistory();
        if (CheckBox1->isChecked()) {
            // The port is purged before the timer starts; the first auto-sent frame goes out one
            // period later, not at once.
            port_.PurgePort();
            autoSendTimer_.start(autoSendPeriod_);
        } else {
            // A single send does not check LineBusy: the Send button is off while the line is
            // busy.
            SendFrame();
        }
    }
    UpdateSendButton();
}

void SendPane::Button_StopClick() {
    StopAutoSend();
}

void SendPane::StopAutoSend() {
    autoSendTimer_.stop();
    UpdateSendButton();
}

void SendPane::UpdateSendButton() {
    // Busy while auto-sending and while a write is on its way, so a slow line never has two
    // writes of ours queued.
    Button_Send->setEnabled(!autoSendTimer_.isActive() && !LineBusy());
}

bool SendPane::LineBusy() const {
    return !outgoing_.IsIdle() || port_.WritePending();
}

void SendPane::AutoSendTick() {
    // A tick that finds the line busy is skipped, not queued: a slow line sends fewer frames than
    // ticks.
    SendUnlessBusy(sendFrame_);
}

void SendPane::SendUnlessBusy(const QByteArray& bytes) {
    if (LineBusy()) {
        return;
    }
    SendBytes(bytes);
}

void SendPane::SendFrame() {
    SendBytes(sendFrame_);
}

void SendPane::SendBytes(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    // Tracked only once the port accepted it, so a refused write never makes the line look busy.
    if (!port_.StartWrite(bytes)) {
        emit StatusMessage(port_.IsOpen()
                               ? QStringLiteral("The port took no data: nothing was sent.")
                               : QStringLiteral("The port is not open: nothing was sent."));
        return;
    }
    outgoing_.HandOver(bytes, OutgoingFrame::Clock::now());
}

void SendPane::BytesLeft(qint64 count) {
    // Written gives nothing once the frame was dropped or fully reported, so a late report counts
    // nothing.
    const QByteArray bytes = outgoing_.Written(count, OutgoingFrame::Clock::now());
    if (bytes.isEmpty()) {
        return;
    }
    sentCount_ += bytes.size();
    ShowSentCount();
    // Logged when the port reports the bytes gone, not when they were handed over.
    log_.Record(LogDirection::Sent,
                {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                 static_cast<std::size_t>(bytes.size())},
                QTime::currentTime());
}

void SendPane::WriteEnded() {
    // After a close, a purge or a lost device: what had not left is not counted.
    if (const qint64 dropped = outgoing_.Drop(); dropped > 0) {
        emit StatusMessage(
            QStringLiteral("%1 bytes of the last frame were not sent.").arg(dropped));
    }
    UpdateSendButton();
    // Emitted after the button already shows the line as free.
    emit LineFreed();
}

void SendPane::WriteStalled() {
    if (outgoing_.IsIdle()) {
        return;  // the line took the rest meanwhile
    }
    // Stopped before the message, whose own event loop would run their timers.
    StopAutoSend();
    emit Stalled();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        outgoing_.Waiting(OutgoingFrame::Clock::now()));
    // Rounded to whole seconds, at least 1: 2499 ms gives 2, 300 ms gives 1.
    const qint64 seconds = std::max<qint64>(1, (waited.count() + 500) / 1000);
    dialogs_.ShowMessage(QStringLiteral("The line took no data for %1 s: periodic sending "
                                        "stopped, %2 bytes of the last frame were not sent")
                             .arg(seconds)
                             .arg(outgoing_.Unsent()));
}

void SendPane::ShowSentCount() {
    Label3->setText(QString::number(sentCount_));
}

void SendPane::Label3Click() {
    sentCount_ = 0;
    ShowSentCount();
}

void SendPane::Edit1Change() {
    const std::optional<std::int32_t> period = TryStrToInt(Edit1->text().toStdString());
    if (!period) {
        dialogs_.ShowMessage(QStringLiteral("Invalid data"), QStringLiteral("data err"),
                             MessageButtons::OkCancel);
        // Putting the last valid period back raises textChanged again, and that value passes.
        Edit1->setText(QString::number(autoSendPeriod_));
        return;
    }
    // Accepted only within kMinAutoSendPeriodMs..kMaxAutoSendPeriodMs.
    if (*period > kMaxAutoSendPeriodMs || *period < kMinAutoSendPeriodMs) {
        dialogs_.ShowMessage(QStringLiteral("Invalid data(1~9000)"), QStringLiteral("Rangle Err"),
                             MessageButtons::OkCancel);
        Edit1->setText(QString::number(autoSendPeriod_));
        return;
    }
    autoSendPeriod_ = *period;
}

void SendPane::BitBtn1Click() {
    std::optional<QByteArray> frame = BuildFrameFromInput(kMaxFrameLengthBeforeCrc);
    if (!frame) {
        return;
    }
    // sendFrame_ is replaced, so a running auto-send sends this frame with its CRC from its next
    // tick.
    sendFrame_ = AppendCrc16(*frame);
    // The CRC is the frame's last two bytes, low byte first, shown as hexadecimal.
    const auto* crc = reinterpret_cast<const std::uint8_t*>(sendFrame_.constData()) +
                      (sendFrame_.size() - kCrc16Length);
    emit Crc16Generated(HexDisplayText({crc, kCrc16Length}));
}

// ---- history ----

void SendPane::ShowHistory() {
    // Signals are blocked while the list is rebuilt, so clearing and refilling report no changes.
    const QSignalBlocker blocker(SendHistoryBox);
    SendHistoryBox->clear();
    for (const SendInput& entry : history_.Entries()) {
        SendHistoryBox->addItem(SendInputLabel(entry));
    }
    // No item chosen, so the placeholder shows.
    SendHistoryBox->setCurrentIndex(-1);
    // An empty history leaves the box off.
    SendHistoryBox->setEnabled(!history_.Entries().empty());
}

void SendPane::HistoryPicked(int index) {
    // Ignores any index outside the entries, such as -1.
    if (index < 0 || static_cast<std::size_t>(index) >= history_.Entries().size()) {
        return;
    }
    ShowInput(history_.Entries()[static_cast<std::size_t>(index)]);
    // Focus goes back to the send box, so Up and Down browse from there at once.
    Memo1->setFocus(Qt::OtherFocusReason);
}

}  // namespace tracelet
