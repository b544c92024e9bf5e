/*
 * Implements the "Comm Set" dialog. The constructor builds five labelled combo boxes and three
 * buttons and connects only user-driven signals. showEvent fills the boxes from the shared
 * PortSettings through blocked setters and relists the system ports. Each user pick, typed port
 * text or baud rate left by focus then writes that setting at once. done() rebuilds the port
 * summary however the dialog ends, and OK opens the port and reports the outcome through
 * PortReopened.
 */
#include "TCommForm.h"

#include "PortListDelegate.h"
#include "common/StrToInt.h"
#include "common/UserDialogs.h"
#include "serial/SerialPort.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <utility>

namespace tracelet {

namespace {

// The order must match the rows of the baud box: ComboBox2Change maps a row index straight into
// this array.
constexpr std::array kBaudRates = {300,    600,    1200,   2400,   4800,   9600,   19200,
                                   38400,  56000,  57600,  115200, 128000, 153600, 230400,
                                   250000, 256000, 460800, 500000, 576000, 625000};

// Puts the caption in column 0 and the box in column 1 of `row`; the grid's widget takes ownership
// of both.
QComboBox* AddRow(QGridLayout& grid, int row, const QString& label, const QString& name,
                  bool editable) {
    auto* caption = new QLabel(label);
    QFont font = caption->font();
    font.setUnderline(true);
    caption->setFont(font);
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(editable);
    if (editable) {
        // A typed value is applied as typed; it never becomes a new list entry.
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    // The buddy link ties the caption to its box for keyboard focus.
    caption->setBuddy(box);
    grid.addWidget(caption, row, 0);
    grid.addWidget(box, row, 1);
    return box;
}

// Selects `index` without running any change handler (only user signals are connected, but a
// blocker keeps it so if that ever changes).
void SelectQuietly(QComboBox& box, int index) {
    const QSignalBlocker blocker(&box);
    box.setCurrentIndex(index);
}

// A text missing from the list makes findText return -1, so nothing is selected while the text
// still shows; a rate of 100000 shows as typed. Only the two editable boxes use this.
void ShowTextQuietly(QComboBox& box, const QString& text) {
    const QSignalBlocker blocker(&box);
    box.setCurrentIndex(box.findText(text));
    box.setEditText(text);
}

}  // namespace

TCommForm::TCommForm(PortSettings& settings, SerialPort& port, UserDialogs& dialogs,
                     QWidget* parent)
    : QDialog(parent), settings_(settings), port_(port), dialogs_(dialogs) {
    setObjectName(QStringLiteral("CommForm"));
    setWindowTitle(QStringLiteral("Comm Set"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral("  Comm Setup  "));
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    // Rows 0 to 4; only the port and baud boxes accept typing.
    comboBox1_ = AddRow(*grid, 0, QStringLiteral("Comm No."), QStringLiteral("ComboBox1"), true);
    comboBox2_ = AddRow(*grid, 1, QStringLiteral("Baud rate"), QStringLiteral("ComboBox2"), true);
    comboBox3_ =
        AddRow(*grid, 2, QStringLiteral("Verify bits"), QStringLiteral("ComboBox3"), false);
    comboBox4_ = AddRow(*grid, 3, QStringLiteral("Data bits"), QStringLiteral("ComboBox4"), false);
    comboBox5_ = AddRow(*grid, 4, QStringLiteral("Stop Bits"), QStringLiteral("ComboBox5"), false);

    // COM1 to COM12 fill rows 0 to 11, so row index + 1 is the port number, and
    // ListSystemPortsInBox rebuilds everything from row kNamedComPorts on.
    for (int n = 1; n <= kNamedComPorts; ++n) {
        comboBox1_->addItem(QStringLiteral("COM%1").arg(n));
    }
    comboBox1_->addItem(kDemoDevice);
    comboBox1_->setEditText(QStringLiteral("COM1"));
    comboBox1_->setItemDelegate(new PortListDelegate(comboBox1_));
    for (int rate : kBaudRates) {
        comboBox2_->addItem(QString::number(rate));
    }
    comboBox2_->setEditText(QStringLiteral("625000"));
    comboBox3_->addItems({QStringLiteral("No "), QStringLiteral("Odd"), QStringLiteral("Even")});
    comboBox4_->addItems({QStringLiteral("7"), QStringLiteral("8")});
    // Row 1 is "8".
    comboBox4_->setCurrentIndex(1);
    comboBox5_->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});

    auto* defaultButton =
        new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Default"));
    defaultButton->setObjectName(QStringLiteral("BitBtn5"));
    auto* okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setObjectName(QStringLiteral("Button1"));
    auto* exitButton = new QPushButton(QStringLiteral("Exit"));
    exitButton->setObjectName(QStringLiteral("Exit"));
    // With no auto-default button, Enter in a combo box presses no button, so typing cannot set
    // off OK's reopen.
    for (QPushButton* button : {defaultButton, okButton, exitButton}) {
        button->setAutoDefault(false);
    }

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(defaultButton);
    buttons->addWidget(okButton);
    buttons->addWidget(exitButton);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    setMinimumSize(337, 172);
    resize(minimumSize());

    // Only user signals are connected: filling the lists in FormShow never writes a setting.
    connect(comboBox1_, &QComboBox::activated, this, &TCommForm::ComboBox1Change);
    // Every keystroke is applied: typing "COM3" passes through DevicePath "C", "CO" and "COM"
    // before PortNumber becomes 3 and the path is cleared.
    connect(comboBox1_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { ApplyTypedPort(text, settings_); });
    connect(comboBox2_, &QComboBox::activated, this, &TCommForm::ComboBox2Change);
    connect(comboBox3_, &QComboBox::activated, this, &TCommForm::ComboBox3Change);
    connect(comboBox4_, &QComboBox::activated, this, &TCommForm::ComboBox4Change);
    connect(comboBox5_, &QComboBox::activated, this, &TCommForm::ComboBox5Change);
    // The box itself takes the focus; its line edit is only its proxy for typing.
    comboBox2_->installEventFilter(this);
    connect(defaultButton, &QPushButton::clicked, this, &TCommForm::BitBtn5Click);
    connect(okButton, &QPushButton::clicked, this, &TCommForm::Button1Click);
    connect(exitButton, &QPushButton::clicked, this, &TCommForm::ExitClick);

    // Built here as well, so PortSummary has text before the first close.
    portSummary_ = BuildPortSummary(settings_);
}

void TCommForm::ApplyTypedPort(const QString& text, PortSettings& settings) {
    static const QRegularExpression comName(QStringLiteral("^COM(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (text.isEmpty()) {
        // An emptied box names no device: the port falls back to COM<PortNumber>, as the summary
        // then shows, instead of keeping the last fragment typed.
        settings.DevicePath.clear();
        // PortNumber stays as it was.
        return;
    }
    const QRegularExpressionMatch match = comName.match(text);
    if (match.hasMatch()) {
        bool ok = false;
        const int number = match.captured(1).toInt(&ok);
        // "COM0" fails the check, and so does a number too large for toInt; both fall through and
        // become the device path.
        if (ok && number >= 1) {
            settings.PortNumber = number;
            settings.DevicePath.clear();
            return;
        }
    }
    settings.DevicePath = text;
}

void TCommForm::showEvent(QShowEvent* event) {
    // Runs before the base class shows the widget, so the first paint already has the settings in
    // place.
    FormShow();
    QDialog::showEvent(event);
}

bool TCommForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == comboBox2_ && event->type() == QEvent::FocusOut) {
        // Leaving the box, not the window losing activation or the box opening its own list.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only these two reasons are filtered out; tabbing or clicking elsewhere applies the typed
        // rate.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            ComboBox2Exit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept(), reject(), Escape and the close button all end here, so the summary is always rebuilt.
void TCommForm::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TCommForm::FormShow() {
    // Any DataBits other than 8 shows as "7".
    SelectQuietly(*comboBox4_, settings_.DataBits == 8 ? 1 : 0);
    // A value outside 0 to 2 leaves the box on its previous selection.
    if (settings_.Parity >= 0 && settings_.Parity <= 2) {
        SelectQuietly(*comboBox3_, settings_.Parity);
    }
    if (settings_.StopBits >= 0 && settings_.StopBits <= 2) {
        SelectQuietly(*comboBox5_, settings_.StopBits);
    }
    ShowTextQuietly(*comboBox2_, QString::number(settings_.BaudRate));

    ListSystemPortsInBox();
    // A device path wins over the port number. A number outside 1 to 12 leaves the box showing
    // what ListSystemPortsInBox restored.
    if (!settings_.DevicePath.isEmpty()) {
        ShowTextQuietly(*comboBox1_, settings_.DevicePath);
    } else if (settings_.PortNumber >= 1 && settings_.PortNumber <= kNamedComPorts) {
        SelectQuietly(*comboBox1_, settings_.PortNumber - 1);
    }
}

void TCommForm::SetPortLister(PortLister lister) {
    listPorts_ = std::move(lister);
}

void TCommForm::ListSystemPortsInBox() {
    // The system's ports may have changed since the last showing: list them afresh between the
    // named COM ports and DEMO, keeping what the box showed. A port's item text is its name
    // alone, as picking it stores; the description is only drawn beside it.
    const QSignalBlocker blocker(comboBox1_);
    // Taken before the rows are removed, since removing them can change the current text.
    const QString shown = comboBox1_->currentText();
    // Removing row 12 again and again drops the system ports and DEMO and keeps COM1 to COM12.
    while (comboBox1_->count() > kNamedComPorts) {
        comboBox1_->removeItem(kNamedComPorts);
    }
    for (const SystemPortInfo& info : listPorts_()) {
        comboBox1_->addItem(info.location);
        const QString description = DescribeSystemPort(info);
        if (!description.isEmpty()) {
            const int row = comboBox1_->count() - 1;
            // One role feeds the delegate's drawn text and the other the hover tooltip; a port
            // without a description gets neither.
            comboBox1_->setItemData(row, description, kPortDescriptionRole);
            comboBox1_->setItemData(row, description, Qt::ToolTipRole);
        }
    }
    comboBox1_->addItem(kDemoDevice);
    // If the shown port has gone from the system, its text stays in the box with no row selected.
    ShowTextQuietly(*comboBox1_, shown);
    // The open list is only as wide as the box unless told otherwise, which would cut the
    // descriptions short.
    QAbstractItemView* list = comboBox1_->view();
    // The widest entry plus a scroll bar plus the frame on both sides.
    list->setMinimumWidth(list->sizeHintForColumn(0) +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                          2 * list->frameWidth());
}

// -1 means no row and changes nothing.
void TCommForm::ComboBox1Change(int index) {
    if (index < 0) {
        return;
    }
    // Row 2 stores PortNumber 3.
    if (index < kNamedComPorts) {
        settings_.PortNumber = index + 1;
        settings_.DevicePath.clear();
    } else {
        // System ports and DEMO are opened by name; their position is not a port number.
        settings_.DevicePath = comboBox1_->itemText(index);
    }
}

void TCommForm::ComboBox2Change(int index) {
    if (index >= 0) {
        // Only listed rates arrive here; a typed rate is handled by ComboBox2Exit.
        settings_.BaudRate = kBaudRates[static_cast<std::size_t>(index)];
    }
}

void TCommForm::ComboBox3Change(int index) {
    if (index >= 0) {
        settings_.Parity = index;
    }
}

void TCommForm::ComboBox4Change(int index) {
    if (index >= 0) {
        settings_.DataBits = index == 0 ? 7 : 8;
    }
}

void TCommForm::ComboBox5Change(int index) {
    if (index >= 0) {
        settings_.StopBits = index;
    }
}

void TCommForm::ComboBox2Exit() {
    // Text that TryStrToInt rejects, such as "abc", shows a message and leaves the previous
    // BaudRate in place.
    const std::optional<std::int32_t> rate = TryStrToInt(comboBox2_->currentText().toStdString());
    if (!rate) {
        dialogs_.ShowMessage(QStringLiteral("Invalid data"));
        return;
    }
    settings_.BaudRate = *rate;
}

void TCommForm::BitBtn5Click() {
    // Each box is set quietly, so no handler runs; the setting next to it is written directly
    // instead.
    const PortSettings defaults;
    SelectQuietly(*comboBox1_, defaults.PortNumber - 1);
    settings_.PortNumber = defaults.PortNumber;
    settings_.DevicePath.clear();
    ShowTextQuietly(*comboBox2_, QString::number(defaults.BaudRate));
    settings_.BaudRate = defaults.BaudRate;
    SelectQuietly(*comboBox4_, 1);
    settings_.DataBits = defaults.DataBits;
    SelectQuietly(*comboBox3_, defaults.Parity);
    settings_.Parity = defaults.Parity;
    SelectQuietly(*comboBox5_, defaults.StopBits);
    settings_.StopBits = defaults.StopBits;
}

void TCommForm::Button1Click() {
    // An exception leaves this false, so PortReopened reports a failed open.
    bool opened = false;
    try {
        opened = port_.OpenPort();
    } catch (const std::exception&) {
        // Whatever else went wrong in the open sequence is reported as a failed open.
        port_.ClosePort();
        dialogs_.ShowMessage(QStringLiteral("Open %1 Err!").arg(PortDisplayName(settings_)));
    }
    // Emitted on failure too, before accept() runs done() and rebuilds the summary.
    emit PortReopened(opened);
    accept();
}

void TCommForm::ExitClick() {
    reject();
}

void TCommForm::FormClose() {
    portSummary_ = BuildPortSummary(settings_);
}

}  // namespace tracelet
