/*
 * Two timers drive receiving. The fast read timer pulls whatever the port holds into arrived_,
 * stamping and logging it at once. The slow display timer takes everything gathered, adds it to
 * the received count and appends it to Memo2 in the view the check boxes pick on that tick. Both
 * timers start and stop together, and stopping first shows what was already read. The controls
 * made here belong to the widget passed in.
 */
#include "ReceivePane.h"

#include "ClickableLabel.h"
#include "ReceivedBlockText.h"
#include "TerminalControls.h"
#include "TerminalDisplay.h"
#include "TerminalLog.h"
#include "TerminalSettings.h"
#include "serial/SerialPort.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include <span>
#include <vector>

// ReadPort is given only the buffer's start, so the buffer must hold as many bytes as the port
// reads at most.
static_assert(tracelet::ReceivePane::kReceiveBlockSize == tracelet::SerialPort::kReadBound);

namespace tracelet {

ReceivePane::ReceivePane(SerialPort& port, TerminalLog& log, QWidget& controlsParent,
                         QObject* parent)
    : QObject(parent),
      Memo2(Named(new QPlainTextEdit(&controlsParent), QStringLiteral("Memo2"))),
      Button_StopReceive(Named(new QPushButton(QStringLiteral("Stop Receivng"), &controlsParent),
                               QStringLiteral("Button_StopReceive"))),
      CheckBox3(Named(new QCheckBox(QStringLiteral("HEX Format Received"), &controlsParent),
                      QStringLiteral("CheckBox3"))),
      Label6(Named(new QLabel(QStringLiteral("Received data count:"), &controlsParent),
                   QStringLiteral("Label6"))),
      Label1(CounterLabel(QStringLiteral("Label1"), &controlsParent)),
      CheckBoxHexDump(Named(new QCheckBox(QStringLiteral("Hex dump view"), &controlsParent),
                            QStringLiteral("CheckBoxHexDump"))),
      CheckBoxTimestamps(Named(new QCheckBox(QStringLiteral("Time stamps"), &controlsParent),
                               QStringLiteral("CheckBoxTimestamps"))),
      port_(port),
      log_(log) {
    receiveTimer_.setObjectName(QStringLiteral("ReceiveTimer"));
    // Precise timers keep the 10 ms read period to millisecond accuracy rather than Qt's default
    // coarse timing.
    receiveTimer_.setTimerType(Qt::PreciseTimer);
    readTimer_.setObjectName(QStringLiteral("ReadTimer"));
    readTimer_.setTimerType(Qt::PreciseTimer);

    Memo2->setFont(TerminalFont());
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    CheckBox3->setChecked(true);
    CheckBoxHexDump->setToolTip(
        QStringLiteral("Show each received block as offset, 16 bytes and their characters per "
                       "line"));
    CheckBoxTimestamps->setToolTip(
        QStringLiteral("Start each received block on a new line with the host time"));

    connect(Button_StopReceive, &QPushButton::clicked, this, &ReceivePane::Button_StopReceiveClick);
    connect(Label1, &ClickableLabel::clicked, this, &ReceivePane::Label1Click);
    connect(&receiveTimer_, &QTimer::timeout, this, &ReceivePane::ReceiveTick);
    connect(&readTimer_, &QTimer::timeout, this, &ReceivePane::ReadArrived);
}

void ReceivePane::ApplySettings(const TerminalSettings& settings) {
    CheckBoxHexDump->setChecked(settings.dumpView);
    CheckBoxTimestamps->setChecked(settings.timestamps);
}

void ReceivePane::StoreSettings(TerminalSettings& settings) const {
    settings.dumpView = CheckBoxHexDump->isChecked();
    settings.timestamps = CheckBoxTimestamps->isChecked();
}

void ReceivePane::PortOpened() {
    // A user who switched receiving off keeps it off when the port is opened again.
    if (receiveEnabled_) {
        StartReceiving();
    }
}

void ReceivePane::StartReceiving() {
    receiveTimer_.start(kReceivePeriodMs);
    readTimer_.start(kReadPeriodMs);
}

void ReceivePane::StopReceiving() {
    // Bytes read (and logged) since the last display tick are shown and counted now, not held
    // back to show up later under old time stamps.
    if (receiveTimer_.isActive()) {
        ReceiveTick();
    }
    receiveTimer_.stop();
    readTimer_.stop();
}

void ReceivePane::Show(const QString& text) {
    AppendToDisplay(*Memo2, text);
}

void ReceivePane::Button_StopReceiveClick() {
    // Called in both branches: when switching off it shows what was read, and when switching on
    // the timers are restarted just below.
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

void ReceivePane::Label1Click() {
    // Bytes still waiting in arrived_ are counted from zero at the next display tick.
    receivedCount_ = 0;
    Label1->setText(QStringLiteral("0"));
}

void ReceivePane::ReadArrived() {
    // While arrived_ is full nothing is read; the bytes stay in the port until the next display
    // tick empties arrived_.
    if (!arrived_.HasRoom()) {
        return;
    }
    const std::size_t count = port_.ReadPort(receiveBlock_.data());
    if (count == 0) {
        return;
    }
    const std::span<const std::uint8_t> block(receiveBlock_.data(), count);
    // One time for both, so the display's stamps match the log's.
    const QTime now = QTime::currentTime();
    arrived_.Add(block, now);
    log_.Record(LogDirection::Received, block, now);
}

void ReceivePane::ReceiveTick() {
    // One last read first, so bytes that came after the previous read tick are shown now.
    ReadArrived();
    const std::vector<ArrivedBytes::Piece> pieces = arrived_.Take();
    QByteArray block;
    for (const ArrivedBytes::Piece& piece : pieces) {
        block += piece.bytes;
    }
    // Counted whatever view shows them, and before an empty tick returns.
    receivedCount_ += block.size();
    Label1->setText(QString::number(receivedCount_));
    // Applied on every tick, even when nothing arrived.
    ApplyClearingRule(*Memo2);
    if (block.isEmpty()) {
        return;
    }
    ReceiveView view;
    // The dump view wins over the HEX check box; with both off the bytes are shown as text; with
    // only HEX on, the default hexadecimal view stays.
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
        // atLineStart is measured again for each call, since the piece before has just been
        // appended.
        AppendToDisplay(*Memo2, ReceivedBlockText(span, view, crPending_, at, atLineStart));
    };
    if (view.timestamps) {
        // Each piece under the time it was read.
        for (const ArrivedBytes::Piece& piece : pieces) {
            show(piece.bytes, piece.at);
        }
    } else {
        // Without timestamps all pieces show as one block under the first piece's time; pieces is
        // not empty here, since block is not.
        show(block, pieces.front().at);
    }
}

}  // namespace tracelet
