#include "TSComAssistantForm.h"

#include "CharacterLimit.h"
#include "ClickableLabel.h"
#include "DisplayText.h"
#include "SendFrame.h"
#include "TerminalDisplay.h"
#include "common/CentreOnScreen.h"
#include "common/StrToInt.h"
#include "common/UserDialogs.h"
#include "serial/SerialPort.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <span>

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

template <typename Widget>
Widget* Named(Widget* widget, const QString& objectName) {
    widget->setObjectName(objectName);
    return widget;
}

}  // namespace

TSComAssistantForm::TSComAssistantForm(SerialPort& port, UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), port_(port), dialogs_(dialogs) {
    setObjectName(QStringLiteral("DAzoAssistantForm"));
    setWindowTitle(QStringLiteral("DAzo Assistant"));
    receiveTimer_.setObjectName(QStringLiteral("ReceiveTimer"));
    receiveTimer_.setTimerType(Qt::PreciseTimer);
    autoSendTimer_.setObjectName(QStringLiteral("AutoSendTimer"));
    autoSendTimer_.setTimerType(Qt::PreciseTimer);
    BuildControls();
    ConnectControls();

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

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(Memo2, 1);
    layout->addLayout(controls);
    layout->addWidget(Memo1);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    StatusText = Named(new ClickableLabel(statusBar()), QStringLiteral("StatusText"));
    StatusText->setToolTip(QStringLiteral("Click to change the port settings"));
    statusBar()->addWidget(StatusText, 1);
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
    connect(&port_, &SerialPort::WriteFinished, this, &TSComAssistantForm::UpdateSendButton,
            Qt::QueuedConnection);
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
    receiveTimer_.stop();
    autoSendTimer_.stop();
    port_.PurgePort();
    port_.ClosePort();
    EnterClosedState();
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
        receiveTimer_.start(kReceivePeriodMs);
    }
    emit PortOpened();
    Button_OpenClose->setText(QStringLiteral("Close"));
    Label2->setText(QStringLiteral(" Openned!"));
    terminalPortOpen_ = true;
}

void TSComAssistantForm::ClosePort() {
    port_.ClosePort();
    StopAutoSend();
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

void TSComAssistantForm::Button_StopReceiveClick() {
    receiveTimer_.stop();
    if (receiveEnabled_) {
        Button_StopReceive->setText(QStringLiteral("Receive Enable"));
        receiveEnabled_ = false;
    } else {
        receiveTimer_.start(kReceivePeriodMs);
        Button_StopReceive->setText(QStringLiteral("Stop receiving"));
        receiveEnabled_ = true;
    }
}

void TSComAssistantForm::Label1Click() {
    receivedCount_ = 0;
    Label1->setText(QStringLiteral("0"));
}

void TSComAssistantForm::ReceiveTick() {
    const std::size_t count = port_.ReadPort(receiveBlock_.data());
    receivedCount_ += static_cast<std::int64_t>(count);
    Label1->setText(QString::number(receivedCount_));
    if (count == 0) {
        ApplyClearingRule(*Memo2);
        return;
    }
    const std::span<const std::uint8_t> block(receiveBlock_.data(), count);
    if (CheckBox3->isChecked()) {
        crPending_ = false;
        AppendToDisplay(*Memo2, HexDisplayText(block));
    } else {
        AppendToDisplay(*Memo2, TextDisplayText(block, crPending_));
    }
}

// ---- sending ----

QString TSComAssistantForm::InputText() const {
    // The raw text keeps a typed no-break space as it is; line and paragraph separators become
    // plain line breaks.
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

std::optional<QByteArray> TSComAssistantForm::BuildFrameFromInput(std::size_t maxLength) {
    const SendFormat format = CheckBox2->isChecked() ? SendFormat::Hex : SendFormat::Text;
    SendFrameResult result = BuildSendFrame(InputText(), format, maxLength);
    switch (result.error) {
        case SendFrameError::None:
            return std::move(result.frame);
        case SendFrameError::InvalidData:
            dialogs_.ShowMessage(QStringLiteral("invalid data!"));
            break;
        case SendFrameError::TooLong:
            dialogs_.ShowMessage(
                maxLength == kMaxFrameLength
                    ? QStringLiteral("Too much data! A frame holds at most %1 bytes.")
                          .arg(maxLength)
                    : QStringLiteral("Too much data! A frame holds at most %1 bytes before its "
                                     "CRC16.")
                          .arg(maxLength));
            break;
    }
    return std::nullopt;
}

void TSComAssistantForm::Button_SendClick() {
    Button_Send->setEnabled(false);
    std::optional<QByteArray> frame = BuildFrameFromInput(kMaxFrameLength);
    if (frame) {
        sendFrame_ = std::move(*frame);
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
    Button_Send->setEnabled(!autoSendTimer_.isActive() && !port_.WritePending());
}

void TSComAssistantForm::AutoSendTick() {
    // A tick that falls due while the previous frame is still on the line is dropped: the line
    // decides the pace, and the count stays what was handed to the port.
    if (port_.WritePending()) {
        return;
    }
    SendFrame();
}

void TSComAssistantForm::SendFrame() {
    if (!sendFrame_.isEmpty()) {
        port_.StartWrite(sendFrame_);
    }
    sentCount_ += sendFrame_.size();
    ShowSentCount();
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
