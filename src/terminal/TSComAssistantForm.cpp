#include "TSComAssistantForm.h"

#include "CharacterLimit.h"
#include "ClickableLabel.h"
#include "DisplayText.h"
#include "InputText.h"
#include "MacroDialog.h"
#include "MiddleElidedLabel.h"
#include "ReceivedBlockText.h"
#include "SendBoxKeys.h"
#include "SendFrame.h"
#include "TerminalDisplay.h"
#include "common/StrToInt.h"
#include "common/UserDialogs.h"
#include "serial/SerialPort.h"
#include "widgets/CentreOnScreen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <span>
#include <vector>

static_assert(tracelet::TSComAssistantForm::kReceiveBlockSize == tracelet::SerialPort::kReadBound);

namespace tracelet {

namespace {

QFont TerminalFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    return font;
}

ClickableLabel* CounterLabel(const QString& objectName, QWidget* parent) {
    auto* label = new ClickableLabel(QStringLiteral("0"), parent);
    label->setObjectName(objectName);
    label->setMinimumWidth(90);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(QStringLiteral("Click to reset the count"));
    return label;
}

constexpr int kStatusMessageMs = 3000;

template <typename Widget>
Widget* Named(Widget* widget, const QString& objectName) {
    widget->setObjectName(objectName);
    return widget;
}

}  // namespace

TSComAssistantForm::TSComAssistantForm(SerialPort& port, UserDialogs& dialogs, QWidget* parent,
                                       QString settingsPath)
    : QMainWindow(parent),
      port_(port),
      dialogs_(dialogs),
      settingsPath_(std::move(settingsPath)),
      macroRepeater_([this] { return LineBusy(); }, [this](std::size_t index) { SendMacro(index); },
                     this),
      log_(dialogs, this) {
    setObjectName(QStringLiteral("DAzoAssistantForm"));
    setWindowTitle(QStringLiteral("DAzo Assistant"));
    receiveTimer_.setObjectName(QStringLiteral("ReceiveTimer"));
    receiveTimer_.setTimerType(Qt::PreciseTimer);
    readTimer_.setObjectName(QStringLiteral("ReadTimer"));
    readTimer_.setTimerType(Qt::PreciseTimer);
    autoSendTimer_.setObjectName(QStringLiteral("AutoSendTimer"));
    autoSendTimer_.setTimerType(Qt::PreciseTimer);
    BuildControls();
    ConnectControls();
    if (!settingsPath_.isEmpty()) {
        savedSettings_ = LoadTerminalSettings(settingsPath_);
    }
    ApplySettings(savedSettings_);

    setMinimumSize(735, 660);
    resize(1024, 660);
    CentreOnScreen(*this);
}

void TSComAssistantForm::BuildControls() {
    QMenu* setupMenu = menuBar()->addMenu(QStringLiteral("&Setup"));
    DAzoSetup = setupMenu->addAction(QStringLiteral("DAzo Setup"));
    DAzoSetup->setObjectName(QStringLiteral("DAzoSetup"));

    auto* central = new QWidget(this);
    setCentralWidget(central);

    Memo2 = Named(new QPlainTextEdit(central), QStringLiteral("Memo2"));
    Memo2->setFont(TerminalFont());
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    Button_OpenClose =
        Named(new QPushButton(QStringLiteral("Open"), central), QStringLiteral("Button_OpenClose"));
    auto* Label5 =
        Named(new QLabel(QStringLiteral("Com Status:"), central), QStringLiteral("Label5"));
    Label2 = Named(new QLabel(QStringLiteral("Closed"), central), QStringLiteral("Label2"));
    QFont statusFont = Label2->font();
    statusFont.setBold(true);
    statusFont.setUnderline(true);
    Label2->setFont(statusFont);
    QPalette statusPalette = Label2->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(statusPalette);

    Button_StopReceive = Named(new QPushButton(QStringLiteral("Stop Receivng"), central),
                               QStringLiteral("Button_StopReceive"));
    CheckBox3 = Named(new QCheckBox(QStringLiteral("HEX Format Received"), central),
                      QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(true);
    auto* Label6 = Named(new QLabel(QStringLiteral("Received data count:"), central),
                         QStringLiteral("Label6"));
    Label1 = CounterLabel(QStringLiteral("Label1"), central);

    CheckBox1 = Named(new QCheckBox(QStringLiteral("Auto Send Period(ms)"), central),
                      QStringLiteral("CheckBox1"));
    Edit1 =
        Named(new QLineEdit(QString::number(autoSendPeriod_), central), QStringLiteral("Edit1"));
    Edit1->setMaxLength(4);
    Edit1->setFixedWidth(50);
    Button_Send =
        Named(new QPushButton(QStringLiteral("Send"), central), QStringLiteral("Button_Send"));
    Button_Stop = Named(new QPushButton(QStringLiteral("Stop Sending"), central),
                        QStringLiteral("Button_Stop"));
    CheckBox2 = Named(new QCheckBox(QStringLiteral("HEX Format Send"), central),
                      QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    auto* Label4 =
        Named(new QLabel(QStringLiteral("Send data count:"), central), QStringLiteral("Label4"));
    Label3 = CounterLabel(QStringLiteral("Label3"), central);

    BitBtn1 = Named(new QPushButton(QStringLiteral("CRC16 Generate"), central),
                    QStringLiteral("BitBtn1"));
    BitBtn1->setMinimumWidth(150);
    BitBtn1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QFont crcFont = BitBtn1->font();
    crcFont.setBold(true);
    BitBtn1->setFont(crcFont);

    Memo1 = Named(new QPlainTextEdit(central), QStringLiteral("Memo1"));
    Memo1->setFont(TerminalFont());
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFixedHeight(110);
    LimitCharacters(*Memo1, kMaxInputCharacters);

    CheckBoxHexDump = Named(new QCheckBox(QStringLiteral("Hex dump view"), central),
                            QStringLiteral("CheckBoxHexDump"));
    CheckBoxHexDump->setToolTip(
        QStringLiteral("Show each received block as offset, 16 bytes and their characters per "
                       "line"));
    CheckBoxTimestamps = Named(new QCheckBox(QStringLiteral("Time stamps"), central),
                               QStringLiteral("CheckBoxTimestamps"));
    CheckBoxTimestamps->setToolTip(
        QStringLiteral("Start each received block on a new line with the host time"));
    CheckBoxAppendCrc = Named(new QCheckBox(QStringLiteral("Append CRC16"), central),
                              QStringLiteral("CheckBoxAppendCrc"));
    CheckBoxAppendCrc->setToolTip(QStringLiteral("Send each frame with its CRC16, low byte first"));
    auto* LabelLineEnding = Named(new QLabel(QStringLiteral("Line break:"), central),
                                  QStringLiteral("LabelLineEnding"));
    LineEndingBox = Named(new QComboBox(central), QStringLiteral("LineEndingBox"));
    for (LineEnding ending : kLineEndings) {
        LineEndingBox->addItem(LineEndingName(ending));
    }
    LineEndingBox->setToolTip(QStringLiteral("What a line break in a text frame is sent as"));
    LabelLineEnding->setBuddy(LineEndingBox);
    Button_Log =
        Named(new QPushButton(QStringLiteral("Log..."), central), QStringLiteral("Button_Log"));
    Button_Log->setToolTip(QStringLiteral("Write every received and sent byte to a file"));
    LogFormatBox = Named(new QComboBox(central), QStringLiteral("LogFormatBox"));
    LogFormatBox->addItem(QStringLiteral("Hex dump"));
    LogFormatBox->addItem(QStringLiteral("Raw bytes"));
    LogFormatBox->setToolTip(
        QStringLiteral("Hex dump: each block with its time and direction; raw: the bytes alone"));

    auto* LabelHistory =
        Named(new QLabel(QStringLiteral("History:"), central), QStringLiteral("LabelHistory"));
    SendHistoryBox = Named(new QComboBox(central), QStringLiteral("SendHistoryBox"));
    SendHistoryBox->setPlaceholderText(
        QStringLiteral("Frames sent before: pick one, or press Up/Down in the send box"));
    SendHistoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SendHistoryBox->setMinimumContentsLength(20);
    LabelHistory->setBuddy(SendHistoryBox);

    // Actions on the left, formats in the middle, counters on the right.
    const auto pair = [](QWidget* first, QWidget* second) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(first);
        row->addWidget(second);
        row->addStretch();
        return row;
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->addWidget(Button_OpenClose, 0, 0);
    grid->addLayout(pair(Label5, Label2), 0, 1, 1, 2);
    grid->addWidget(Button_StopReceive, 1, 0);
    grid->addWidget(CheckBox3, 1, 1);
    grid->addLayout(pair(Label6, Label1), 1, 2);
    grid->addWidget(Button_Send, 2, 0);
    grid->addWidget(CheckBox2, 2, 1);
    grid->addLayout(pair(Label4, Label3), 2, 2);
    grid->addWidget(Button_Stop, 3, 0);
    grid->addLayout(pair(CheckBox1, Edit1), 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    auto* controls = new QHBoxLayout;
    controls->addLayout(grid, 1);
    controls->addWidget(BitBtn1);

    auto* options = new QHBoxLayout;
    options->setSpacing(12);
    options->addWidget(CheckBoxHexDump);
    options->addWidget(CheckBoxTimestamps);
    options->addSpacing(12);
    options->addWidget(CheckBoxAppendCrc);
    options->addWidget(LabelLineEnding);
    options->addWidget(LineEndingBox);
    options->addStretch();
    options->addWidget(Button_Log);
    options->addWidget(LogFormatBox);

    auto* historyRow = new QHBoxLayout;
    historyRow->addWidget(LabelHistory);
    historyRow->addWidget(SendHistoryBox, 1);

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(Memo2, 1);
    layout->addLayout(controls);
    layout->addLayout(options);
    layout->addLayout(BuildMacroRow());
    layout->addLayout(historyRow);
    layout->addWidget(Memo1);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    StatusText = Named(new ClickableLabel(statusBar()), QStringLiteral("StatusText"));
    StatusText->setToolTip(QStringLiteral("Click to change the port settings"));
    statusBar()->addWidget(StatusText, 1);
    LogStatus = Named(new MiddleElidedLabel(statusBar()), QStringLiteral("LogStatus"));
    LogStatus->hide();
    statusBar()->addPermanentWidget(LogStatus);
}

QLayout* TSComAssistantForm::BuildMacroRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (std::size_t i = 0; i < kMacroCount; ++i) {
        auto* button =
            Named(new QPushButton(centralWidget()), QStringLiteral("MacroButton%1").arg(i + 1));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        button->setMinimumWidth(60);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, i] { MacroClicked(i); });
        connect(button, &QPushButton::customContextMenuRequested, this,
                [this, i] { EditMacro(i); });
        macroButtons_[i] = button;
        row->addWidget(button);
    }
    return row;
}

void TSComAssistantForm::ApplySettings(const TerminalSettings& settings) {
    history_.SetEntries(settings.history);
    ShowHistory();
    LineEndingBox->setCurrentIndex(static_cast<int>(settings.lineEnding));
    CheckBoxHexDump->setChecked(settings.dumpView);
    CheckBoxTimestamps->setChecked(settings.timestamps);
    macros_ = settings.macros;
    for (std::size_t i = 0; i < kMacroCount; ++i) {
        ShowMacro(i);
    }
}

TerminalSettings TSComAssistantForm::CurrentSettings() const {
    return {history_.Entries(), CurrentLineEnding(), macros_, CheckBoxHexDump->isChecked(),
            CheckBoxTimestamps->isChecked()};
}

void TSComAssistantForm::SaveSettings() {
    const TerminalSettings settings = CurrentSettings();
    if (settingsPath_.isEmpty() || settings == savedSettings_) {
        return;
    }
    if (const SaveResult saved = SaveTerminalSettings(settingsPath_, settings); !saved) {
        dialogs_.ShowMessage(QStringLiteral("The terminal settings could not be saved.\n") +
                             saved.ErrorText);
        return;
    }
    savedSettings_ = settings;
}

void TSComAssistantForm::ConnectControls() {
    connect(DAzoSetup, &QAction::triggered, this, &TSComAssistantForm::SetupRequested);
    connect(StatusText, &ClickableLabel::clicked, this, &TSComAssistantForm::SetupRequested);

    connect(Button_OpenClose, &QPushButton::clicked, this,
            &TSComAssistantForm::Button_OpenCloseClick);
    connect(Button_StopReceive, &QPushButton::clicked, this,
            &TSComAssistantForm::Button_StopReceiveClick);
    connect(Label1, &ClickableLabel::clicked, this, &TSComAssistantForm::Label1Click);
    connect(&receiveTimer_, &QTimer::timeout, this, &TSComAssistantForm::ReceiveTick);
    connect(&readTimer_, &QTimer::timeout, this, &TSComAssistantForm::ReadArrived);

    connect(Button_Send, &QPushButton::clicked, this, &TSComAssistantForm::Button_SendClick);
    connect(Button_Stop, &QPushButton::clicked, this, &TSComAssistantForm::Button_StopClick);
    connect(&autoSendTimer_, &QTimer::timeout, this, &TSComAssistantForm::AutoSendTick);
    connect(Edit1, &QLineEdit::textChanged, this, &TSComAssistantForm::Edit1Change);
    connect(Label3, &ClickableLabel::clicked, this, &TSComAssistantForm::Label3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TSComAssistantForm::BitBtn1Click);

    // Queued, so that a lost device is handled from the event loop and never inside a tick that
    // happened to be reading when the device went away.
    connect(&port_, &SerialPort::DeviceLost, this, &TSComAssistantForm::HandleDeviceLost,
            Qt::QueuedConnection);
    connect(&port_, &SerialPort::BytesWritten, this, &TSComAssistantForm::BytesLeft,
            Qt::QueuedConnection);
    connect(&port_, &SerialPort::WriteFinished, this, &TSComAssistantForm::WriteEnded,
            Qt::QueuedConnection);
    connect(&port_, &SerialPort::WriteStalled, this, &TSComAssistantForm::WriteStalled,
            Qt::QueuedConnection);

    connect(SendHistoryBox, &QComboBox::activated, this, &TSComAssistantForm::HistoryPicked);
    auto* keys = new SendBoxKeys(*Memo1);
    connect(keys, &SendBoxKeys::OlderRequested, this, [this] {
        if (const std::optional<SendInput> older = history_.Older(CurrentInput())) {
            ShowInput(*older);
        }
    });
    connect(keys, &SendBoxKeys::NewerRequested, this, [this] {
        if (const std::optional<SendInput> newer = history_.Newer()) {
            ShowInput(*newer);
        }
    });
    connect(&macroRepeater_, &MacroRepeater::RunningChanged, this,
            [this](std::size_t index, bool running) { macroButtons_[index]->setChecked(running); });
    connect(Button_Log, &QPushButton::clicked, this, &TSComAssistantForm::LogClick);
    connect(&log_, &TerminalLog::Changed, this, &TSComAssistantForm::ShowLogStatus);
}

void TSComAssistantForm::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    // What the user came to do is type a frame to send.
    Memo1->setFocus(Qt::OtherFocusReason);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    connect(this, &TSComAssistantForm::Closed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

void TSComAssistantForm::SetPortSummary(const QString& summary) {
    StatusText->setText(summary);
}

void TSComAssistantForm::closeEvent(QCloseEvent* event) {
    StopReceiving();
    autoSendTimer_.stop();
    macroRepeater_.StopAll();
    // Closing drops whatever has not left and never waits; a purge first would also take, on a
    // pseudo-terminal, bytes the far end has been sent but not read yet.
    port_.ClosePort();
    EnterClosedState();
    // Nothing passes while the window is closed: the log file is finished now.
    log_.Stop();
    SaveSettings();
    event->accept();
    emit Closed();
}

// ---- port and receiving ----

void TSComAssistantForm::Button_OpenCloseClick() {
    if (terminalPortOpen_) {
        ClosePort();
    } else {
        OpenPort();
    }
}

void TSComAssistantForm::OpenPort() {
    bool opened = false;
    try {
        opened = port_.OpenPort();
    } catch (...) {
        port_.ClosePort();
        dialogs_.ShowMessage(QStringLiteral("Cann't open port!"));
        return;
    }
    if (!opened) {
        return;
    }
    if (receiveEnabled_) {
        StartReceiving();
    }
    emit PortOpened();
    Button_OpenClose->setText(QStringLiteral("Close"));
    Label2->setText(QStringLiteral(" Openned!"));
    terminalPortOpen_ = true;
}

void TSComAssistantForm::ClosePort() {
    port_.ClosePort();
    StopAutoSend();
    macroRepeater_.StopAll();
    EnterClosedState();
}

void TSComAssistantForm::EnterClosedState() {
    Button_OpenClose->setText(QStringLiteral("Open"));
    Label2->setText(QStringLiteral(" Closed!"));
    terminalPortOpen_ = false;
    UpdateSendButton();
}

void TSComAssistantForm::HandleDeviceLost(const QString& displayName) {
    if (!terminalPortOpen_) {
        return;
    }
    ClosePort();
    dialogs_.ShowMessage(QStringLiteral("Read %1 Err!").arg(displayName));
}

void TSComAssistantForm::StartReceiving() {
    receiveTimer_.start(kReceivePeriodMs);
    readTimer_.start(kReadPeriodMs);
}

void TSComAssistantForm::StopReceiving() {
    // Bytes read (and logged) since the last display tick are shown and counted now, not held
    // back to show up later under old time stamps.
    if (receiveTimer_.isActive()) {
        ReceiveTick();
    }
    receiveTimer_.stop();
    readTimer_.stop();
}

void TSComAssistantForm::Button_StopReceiveClick() {
    StopReceiving();
    if (receiveEnabled_) {
        Button_StopReceive->setText(QStringLiteral("Receive Enable"));
        receiveEnabled_ = false;
    } else {
        StartReceiving();
        Button_StopReceive->setText(QStringLiteral("Stop receiving"));
        receiveEnabled_ = true;
    }
}

void TSComAssistantForm::Label1Click() {
    receivedCount_ = 0;
    Label1->setText(QStringLiteral("0"));
}

void TSComAssistantForm::ReadArrived() {
    if (!arrived_.HasRoom()) {
        return;
    }
    const std::size_t count = port_.ReadPort(receiveBlock_.data());
    if (count == 0) {
        return;
    }
    const std::span<const std::uint8_t> block(receiveBlock_.data(), count);
    const QTime now = QTime::currentTime();
    arrived_.Add(block, now);
    log_.Record(LogDirection::Received, block, now);
}

void TSComAssistantForm::ReceiveTick() {
    ReadArrived();
    const std::vector<ArrivedBytes::Piece> pieces = arrived_.Take();
    QByteArray block;
    for (const ArrivedBytes::Piece& piece : pieces) {
        block += piece.bytes;
    }
    receivedCount_ += block.size();
    Label1->setText(QString::number(receivedCount_));
    ApplyClearingRule(*Memo2);
    if (block.isEmpty()) {
        return;
    }
    ReceiveView view;
    if (CheckBoxHexDump->isChecked()) {
        view.format = ReceiveView::Format::Dump;
    } else if (!CheckBox3->isChecked()) {
        view.format = ReceiveView::Format::Text;
    }
    view.timestamps = CheckBoxTimestamps->isChecked();
    const auto show = [&](const QByteArray& bytes, const QTime& at) {
        // The last block is empty when the display is, or when it ends in a line break.
        const bool atLineStart = Memo2->document()->lastBlock().text().isEmpty();
        const std::span<const std::uint8_t> span(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size()));
        AppendToDisplay(*Memo2, ReceivedBlockText(span, view, crPending_, at, atLineStart));
    };
    if (view.timestamps) {
        // Each piece under the time it was read.
        for (const ArrivedBytes::Piece& piece : pieces) {
            show(piece.bytes, piece.at);
        }
    } else {
        show(block, pieces.front().at);
    }
}

// ---- sending ----

SendInput TSComAssistantForm::CurrentInput() const {
    return {FrameInputText(*Memo1), CheckBox2->isChecked() ? SendFormat::Hex : SendFormat::Text,
            CheckBoxAppendCrc->isChecked()};
}

void TSComAssistantForm::ShowInput(const SendInput& input) {
    Memo1->setPlainText(input.text);
    Memo1->moveCursor(QTextCursor::End);
    CheckBox2->setChecked(input.format == SendFormat::Hex);
    CheckBoxAppendCrc->setChecked(input.crc);
}

LineEnding TSComAssistantForm::CurrentLineEnding() const {
    return kLineEndings[static_cast<std::size_t>(std::max(0, LineEndingBox->currentIndex()))];
}

std::optional<QByteArray> TSComAssistantForm::BuildFrameFromInput(std::size_t maxLength) {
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
    return std::nullopt;
}

void TSComAssistantForm::Button_SendClick() {
    Button_Send->setEnabled(false);
    const bool crc = CheckBoxAppendCrc->isChecked();
    std::optional<QByteArray> frame =
        BuildFrameFromInput(crc ? kMaxFrameLengthBeforeCrc : kMaxFrameLength);
    if (frame) {
        sendFrame_ = crc ? AppendCrc16(*frame) : std::move(*frame);
        history_.Add(CurrentInput());
        ShowHistory();
        if (CheckBox1->isChecked()) {
            port_.PurgePort();
            autoSendTimer_.start(autoSendPeriod_);
        } else {
            SendFrame();
        }
    }
    UpdateSendButton();
}

void TSComAssistantForm::Button_StopClick() {
    StopAutoSend();
}

void TSComAssistantForm::StopAutoSend() {
    autoSendTimer_.stop();
    UpdateSendButton();
}

void TSComAssistantForm::UpdateSendButton() {
    // Busy while auto-sending and while a write is on its way, so a slow line never has two
    // writes of ours queued.
    Button_Send->setEnabled(!autoSendTimer_.isActive() && !LineBusy());
}

bool TSComAssistantForm::LineBusy() const {
    return !outgoing_.IsIdle() || port_.WritePending();
}

void TSComAssistantForm::AutoSendTick() {
    SendUnlessBusy(sendFrame_);
}

void TSComAssistantForm::SendUnlessBusy(const QByteArray& bytes) {
    if (LineBusy()) {
        return;
    }
    SendBytes(bytes);
}

void TSComAssistantForm::SendFrame() {
    SendBytes(sendFrame_);
}

void TSComAssistantForm::SendBytes(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    if (!port_.StartWrite(bytes)) {
        statusBar()->showMessage(port_.IsOpen()
                                     ? QStringLiteral("The port took no data: nothing was sent.")
                                     : QStringLiteral("The port is not open: nothing was sent."),
                                 kStatusMessageMs);
        return;
    }
    outgoing_.HandOver(bytes, OutgoingFrame::Clock::now());
}

void TSComAssistantForm::BytesLeft(qint64 count) {
    const QByteArray bytes = outgoing_.Written(count, OutgoingFrame::Clock::now());
    if (bytes.isEmpty()) {
        return;
    }
    sentCount_ += bytes.size();
    ShowSentCount();
    log_.Record(LogDirection::Sent,
                {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                 static_cast<std::size_t>(bytes.size())},
                QTime::currentTime());
}

void TSComAssistantForm::WriteEnded() {
    // After a close, a purge or a lost device: what had not left is not counted.
    if (const qint64 dropped = outgoing_.Drop(); dropped > 0) {
        statusBar()->showMessage(
            QStringLiteral("%1 bytes of the last frame were not sent.").arg(dropped),
            kStatusMessageMs);
    }
    UpdateSendButton();
    macroRepeater_.LineFreed();
}

void TSComAssistantForm::WriteStalled() {
    if (outgoing_.IsIdle()) {
        return;  // the line took the rest meanwhile
    }
    // Stopped before the message, whose own event loop would run their timers.
    StopAutoSend();
    macroRepeater_.StopAll();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        outgoing_.Waiting(OutgoingFrame::Clock::now()));
    const qint64 seconds = std::max<qint64>(1, (waited.count() + 500) / 1000);
    dialogs_.ShowMessage(QStringLiteral("The line took no data for %1 s: periodic sending "
                                        "stopped, %2 bytes of the last frame were not sent")
                             .arg(seconds)
                             .arg(outgoing_.Unsent()));
}

void TSComAssistantForm::ShowSentCount() {
    Label3->setText(QString::number(sentCount_));
}

void TSComAssistantForm::Label3Click() {
    sentCount_ = 0;
    ShowSentCount();
}

void TSComAssistantForm::Edit1Change() {
    const std::optional<std::int32_t> period = TryStrToInt(Edit1->text().toStdString());
    if (!period) {
        dialogs_.ShowMessage(QStringLiteral("Invalid data"), QStringLiteral("data err"),
                             MessageButtons::OkCancel);
        Edit1->setText(QString::number(autoSendPeriod_));
        return;
    }
    if (*period > kMaxAutoSendPeriodMs || *period < kMinAutoSendPeriodMs) {
        dialogs_.ShowMessage(QStringLiteral("Invalid data(1~9000)"), QStringLiteral("Rangle Err"),
                             MessageButtons::OkCancel);
        Edit1->setText(QString::number(autoSendPeriod_));
        return;
    }
    autoSendPeriod_ = *period;
}

void TSComAssistantForm::BitBtn1Click() {
    std::optional<QByteArray> frame = BuildFrameFromInput(kMaxFrameLengthBeforeCrc);
    if (!frame) {
        return;
    }
    sendFrame_ = AppendCrc16(*frame);
    const auto* crc = reinterpret_cast<const std::uint8_t*>(sendFrame_.constData()) +
                      (sendFrame_.size() - kCrc16Length);
    AppendToDisplay(*Memo2, HexDisplayText({crc, kCrc16Length}));
}

}  // namespace tracelet

namespace tracelet {

// ---- history ----

void TSComAssistantForm::ShowHistory() {
    const QSignalBlocker blocker(SendHistoryBox);
    SendHistoryBox->clear();
    for (const SendInput& entry : history_.Entries()) {
        SendHistoryBox->addItem(SendInputLabel(entry));
    }
    SendHistoryBox->setCurrentIndex(-1);
    SendHistoryBox->setEnabled(!history_.Entries().empty());
}

void TSComAssistantForm::HistoryPicked(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= history_.Entries().size()) {
        return;
    }
    ShowInput(history_.Entries()[static_cast<std::size_t>(index)]);
    Memo1->setFocus(Qt::OtherFocusReason);
}

// ---- macros ----

void TSComAssistantForm::ShowMacro(std::size_t index) {
    const Macro& macro = macros_[index];
    QPushButton* button = macroButtons_[index];
    button->setText(MacroCaption(macro, index));
    button->setCheckable(macro.IsPeriodic());
    button->setChecked(macroRepeater_.IsRunning(index));
    if (!macro.IsDefined()) {
        button->setToolTip(QStringLiteral("Click to set up this macro"));
        return;
    }
    QString tip = SendInputLabel({macro.content, macro.format, macro.crc});
    if (macro.IsPeriodic()) {
        tip += QStringLiteral("\nEvery %1 ms: click to start, click again to stop")
                   .arg(macro.periodMs);
    }
    button->setToolTip(tip + QStringLiteral("\nRight click to edit"));
}

void TSComAssistantForm::MacroClicked(std::size_t index) {
    const Macro& macro = macros_[index];
    if (!macro.IsDefined()) {
        EditMacro(index);
        return;
    }
    if (macro.IsPeriodic()) {
        if (macroRepeater_.IsRunning(index)) {
            macroRepeater_.Stop(index);
        } else {
            macroRepeater_.Start(index, macro.periodMs);
            // The first frame goes at the click; the period paces the following ones.
            SendMacro(index);
        }
        return;
    }
    if (LineBusy()) {
        // Never queued behind a write still on the line.
        statusBar()->showMessage(
            QStringLiteral("The line is busy: %1 was not sent.").arg(MacroCaption(macro, index)),
            kStatusMessageMs);
        return;
    }
    SendMacro(index);
}

void TSComAssistantForm::SendMacro(std::size_t index) {
    // Every macro was checked for every line break when it was kept, so this cannot refuse.
    const SendFrameResult frame = MacroFrame(macros_[index], CurrentLineEnding());
    if (frame.error == SendFrameError::None) {
        SendUnlessBusy(frame.frame);
    }
}

void TSComAssistantForm::EditMacro(std::size_t index) {
    MacroDialog dialog(macros_[index], index, dialogs_, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    macroRepeater_.Stop(index);
    macros_[index] = dialog.Result();
    ShowMacro(index);
    SaveSettings();
}

// ---- log ----

void TSComAssistantForm::LogClick() {
    if (log_.IsLogging()) {
        log_.Stop();
        return;
    }
    const bool raw = LogFormatBox->currentIndex() == 1;
    const FileDialogOptions options =
        raw ? FileDialogOptions{QStringLiteral("Raw bytes (*.bin)|*.bin|All files (*)|*"),
                                QStringLiteral("bin"), true}
            : FileDialogOptions{QStringLiteral("Log (*.log)|*.log|Text (*.txt)|*.txt|All files "
                                               "(*)|*"),
                                QStringLiteral("log"), true};
    if (const std::optional<QString> path = dialogs_.AskSaveFileName(options)) {
        log_.Start(*path, raw ? LogFormat::Raw : LogFormat::HexDump);
    }
}

void TSComAssistantForm::ShowLogStatus() {
    const bool logging = log_.IsLogging();
    Button_Log->setText(logging ? QStringLiteral("Stop Log") : QStringLiteral("Log..."));
    LogFormatBox->setEnabled(!logging);
    LogStatus->setVisible(logging);
    if (logging) {
        LogStatus->SetParts(
            QStringLiteral("Log: "), log_.Path(),
            QStringLiteral("  ") + QLocale::system().formattedDataSize(log_.Size()));
    }
}

}  // namespace tracelet
