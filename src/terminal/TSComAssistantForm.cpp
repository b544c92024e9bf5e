/*
 * Builds the terminal window from its panes, places their controls in one grid and row layout, and
 * wires their signals to the status bar, the settings file and the port. The constructor's order
 * matters: the panes are made before they are placed, given a Tab order and connected, and
 * settings are applied only once all of them exist. Settings leave through CurrentSettings, which
 * asks each pane to store its part, and are written only when they differ from what was last
 * saved. The open or closed state lives in terminalPortOpen_; the Close button, a lost device and
 * closing the window all end in EnterClosedState, which resets the button, the status label and
 * the Send button.
 */
#include "TSComAssistantForm.h"

#include "ClickableLabel.h"
#include "LogControls.h"
#include "MacroBar.h"
#include "MiddleElidedLabel.h"
#include "ReceivePane.h"
#include "SendPane.h"
#include "TerminalControls.h"
#include "common/UserDialogs.h"
#include "serial/SerialPort.h"
#include "widgets/CentreOnScreen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <vector>

namespace tracelet {

namespace {

// How long a status note stays before it clears by itself: showMessage with 3000 hides it after
// three seconds.
constexpr int kStatusMessageMs = 3000;

}  // namespace

TSComAssistantForm::TSComAssistantForm(SerialPort& port, UserDialogs& dialogs, QWidget* parent,
                                       QString settingsPath)
    : QMainWindow(parent),
      port_(port),
      dialogs_(dialogs),
      settingsPath_(std::move(settingsPath)),
      log_(dialogs, this) {
    setObjectName(QStringLiteral("DAzoAssistantForm"));
    setWindowTitle(QStringLiteral("DAzo Assistant"));
    BuildControls();
    PlaceControls();
    KeepTabOrder();
    ConnectControls();
    // With no settings path nothing is loaded, so savedSettings_ keeps its default value and that
    // is what the panes are shown.
    if (!settingsPath_.isEmpty()) {
        savedSettings_ = LoadTerminalSettings(settingsPath_);
    }
    // savedSettings_ already holds the loaded choices here, so a later SaveSettings writes only
    // when the panes show something different from them.
    ApplySettings(savedSettings_);

    // Opens 1024 wide but may be narrowed to 735; the size is set before CentreOnScreen so the
    // centring uses the final size.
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

    Button_OpenClose =
        Named(new QPushButton(QStringLiteral("Open"), central), QStringLiteral("Button_OpenClose"));
    Label5 = Named(new QLabel(QStringLiteral("Com Status:"), central), QStringLiteral("Label5"));
    Label2 = Named(new QLabel(QStringLiteral("Closed"), central), QStringLiteral("Label2"));
    // OpenPort and EnterClosedState change only the text of Label2, so this bold, underlined red
    // look stays in both states.
    QFont statusFont = Label2->font();
    statusFont.setBold(true);
    statusFont.setUnderline(true);
    Label2->setFont(statusFont);
    QPalette statusPalette = Label2->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(statusPalette);

    // The panes make their own controls inside central; SendPane is made before MacroBar, which is
    // handed it to send through.
    receive_ = new ReceivePane(port_, log_, *central, this);
    send_ = new SendPane(port_, dialogs_, log_, *central, this);
    logControls_ = new LogControls(log_, dialogs_, *central, this);
    macroBar_ = new MacroBar(*send_, dialogs_, central);
    macroBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // A click on this label asks for the port settings, as the menu action does (see
    // ConnectControls).
    StatusText = Named(new ClickableLabel(statusBar()), QStringLiteral("StatusText"));
    StatusText->setToolTip(QStringLiteral("Click to change the port settings"));
}

void TSComAssistantForm::PlaceControls() {
    // Actions on the left, formats in the middle, counters on the right.
    const auto pair = [](QWidget* first, QWidget* second) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(first);
        row->addWidget(second);
        row->addStretch();
        return row;
    };
    // Column 0 holds the action buttons, column 1 the format checkboxes and column 2 the counters;
    // rows 0 and 3 let their pair span columns 1 and 2.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->addWidget(Button_OpenClose, 0, 0);
    grid->addLayout(pair(Label5, Label2), 0, 1, 1, 2);
    grid->addWidget(receive_->Button_StopReceive, 1, 0);
    grid->addWidget(receive_->CheckBox3, 1, 1);
    grid->addLayout(pair(receive_->Label6, receive_->Label1), 1, 2);
    grid->addWidget(send_->Button_Send, 2, 0);
    grid->addWidget(send_->CheckBox2, 2, 1);
    grid->addLayout(pair(send_->Label4, send_->Label3), 2, 2);
    grid->addWidget(send_->Button_Stop, 3, 0);
    grid->addLayout(pair(send_->CheckBox1, send_->Edit1), 3, 1, 1, 2);
    // Only the counter column takes spare width, so the buttons and checkboxes keep their size.
    grid->setColumnStretch(2, 1);

    auto* controls = new QHBoxLayout;
    controls->addLayout(grid, 1);
    // BitBtn1 sits to the right of the whole grid, beside all four rows rather than in one of
    // them.
    controls->addWidget(send_->BitBtn1);

    auto* options = new QHBoxLayout;
    options->setSpacing(12);
    options->addWidget(receive_->CheckBoxHexDump);
    options->addWidget(receive_->CheckBoxTimestamps);
    options->addSpacing(12);
    options->addWidget(send_->CheckBoxAppendCrc);
    options->addWidget(send_->LabelLineEnding);
    options->addWidget(send_->LineEndingBox);
    options->addStretch();
    options->addWidget(logControls_->Button_Log);
    options->addWidget(logControls_->LogFormatBox);

    auto* historyRow = new QHBoxLayout;
    historyRow->addWidget(send_->LabelHistory);
    historyRow->addWidget(send_->SendHistoryBox, 1);

    // Only the received display takes extra height (stretch 1); the other rows keep their
    // preferred height, and the macro bar's fixed vertical policy keeps it from growing.
    auto* layout = new QVBoxLayout(centralWidget());
    layout->addWidget(receive_->Memo2, 1);
    layout->addLayout(controls);
    layout->addLayout(options);
    layout->addWidget(macroBar_);
    layout->addLayout(historyRow);
    layout->addWidget(send_->Memo1);

    // The log status is a permanent widget, so a temporary status note never covers it, while
    // StatusText takes the rest of the width.
    statusBar()->addWidget(StatusText, 1);
    statusBar()->addPermanentWidget(logControls_->LogStatus);
}

void TSComAssistantForm::KeepTabOrder() {
    // Row by row as the window has always been walked; the macro buttons, made last, follow.
    const std::vector<QWidget*> order{receive_->Memo2,
                                      Button_OpenClose,
                                      receive_->Button_StopReceive,
                                      receive_->CheckBox3,
                                      send_->CheckBox1,
                                      send_->Edit1,
                                      send_->Button_Send,
                                      send_->Button_Stop,
                                      send_->CheckBox2,
                                      send_->BitBtn1,
                                      send_->Memo1,
                                      receive_->CheckBoxHexDump,
                                      receive_->CheckBoxTimestamps,
                                      send_->CheckBoxAppendCrc,
                                      send_->LineEndingBox,
                                      logControls_->Button_Log,
                                      logControls_->LogFormatBox,
                                      send_->SendHistoryBox};
    // Each call links one neighbouring pair, putting order[i] right after order[i - 1]; the 18
    // widgets listed give 17 links.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TSComAssistantForm::ApplySettings(const TerminalSettings& settings) {
    send_->ApplySettings(settings);
    receive_->ApplySettings(settings);
    macroBar_->ApplySettings(settings);
}

// Each pane writes its own choices into one settings value that starts default-constructed.
TerminalSettings TSComAssistantForm::CurrentSettings() const {
    TerminalSettings settings;
    send_->StoreSettings(settings);
    macroBar_->StoreSettings(settings);
    receive_->StoreSettings(settings);
    return settings;
}

void TSComAssistantForm::UseSettings(const TerminalSettings& settings) {
    // The save that follows reads the choices back from the panes through CurrentSettings, so it
    // writes what the window now shows, not the given value itself.
    ApplySettings(settings);
    SaveSettings();
}

void TSComAssistantForm::SaveSettings() {
    const TerminalSettings settings = CurrentSettings();
    // Nothing is written without a path, or when the panes show exactly what was last saved, so
    // closing an unchanged window leaves the file untouched.
    if (settingsPath_.isEmpty() || settings == savedSettings_) {
        return;
    }
    // After a failed save savedSettings_ stays as it was, so the next macro change or the next
    // close tries again.
    if (const SaveResult saved = SaveTerminalSettings(settingsPath_, settings); !saved) {
        dialogs_.ShowMessage(QStringLiteral("The terminal settings could not be saved.\n") +
                             saved.ErrorText);
        return;
    }
    savedSettings_ = settings;
}

void TSComAssistantForm::ConnectControls() {
    // The menu action and a status bar click are both forwarded as SetupRequested; the window
    // opens no dialog itself.
    connect(DAzoSetup, &QAction::triggered, this, &TSComAssistantForm::SetupRequested);
    connect(StatusText, &ClickableLabel::clicked, this, &TSComAssistantForm::SetupRequested);
    connect(Button_OpenClose, &QPushButton::clicked, this,
            &TSComAssistantForm::Button_OpenCloseClick);
    // Queued, so that a lost device is handled from the event loop and never inside a tick that
    // happened to be reading when the device went away.
    connect(&port_, &SerialPort::DeviceLost, this, &TSComAssistantForm::HandleDeviceLost,
            Qt::QueuedConnection);

    // A CRC16 made by the send pane is shown in the receive pane's display.
    connect(send_, &SendPane::Crc16Generated, receive_, &ReceivePane::Show);
    connect(send_, &SendPane::StatusMessage, this, &TSComAssistantForm::ShowStatusMessage);
    connect(macroBar_, &MacroBar::StatusMessage, this, &TSComAssistantForm::ShowStatusMessage);
    // Each macro change is saved at once, not only when the window closes.
    connect(macroBar_, &MacroBar::Changed, this, &TSComAssistantForm::SaveSettings);
}

void TSComAssistantForm::ShowStatusMessage(const QString& text) {
    statusBar()->showMessage(text, kStatusMessageMs);
}

void TSComAssistantForm::ShowModal() {
    // Modality is set before show(), since Qt applies it when the window is shown.
    setWindowModality(Qt::ApplicationModal);
    // What the user came to do is type a frame to send.
    send_->Memo1->setFocus(Qt::OtherFocusReason);
    show();
    raise();
    activateWindow();
    // A local event loop holds this call while events keep flowing; DialogExec marks it as a
    // dialog's loop, and the Closed emitted at the end of closeEvent ends it.
    QEventLoop loop;
    connect(this, &TSComAssistantForm::Closed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

void TSComAssistantForm::SetPortSummary(const QString& summary) {
    StatusText->setText(summary);
}

void TSComAssistantForm::closeEvent(QCloseEvent* event) {
    // Receiving, periodic sending and the macros are stopped before the port closes, so none of
    // them acts on the port as it goes.
    receive_->StopReceiving();
    send_->StopAutoSend();
    macroBar_->StopAll();
    // Closing drops whatever has not left and never waits; a purge first would also take, on a
    // pseudo-terminal, bytes the far end has been sent but not read yet.
    port_.ClosePort();
    EnterClosedState();
    // Nothing passes while the window is closed: the log file is finished now.
    log_.Stop();
    SaveSettings();
    event->accept();
    // Emitted last, so ShowModal returns only after everything is stopped, closed and saved.
    emit Closed();
}

// ---- the port ----

void TSComAssistantForm::Button_OpenCloseClick() {
    // The choice follows the window's own flag, not a query of the port.
    if (terminalPortOpen_) {
        ClosePort();
    } else {
        OpenPort();
    }
}

void TSComAssistantForm::OpenPort() {
    bool opened = false;
    // An exception while opening counts as failure: the port is closed again and the user told,
    // and the window stays in its closed state.
    try {
        opened = port_.OpenPort();
    } catch (...) {
        port_.ClosePort();
        dialogs_.ShowMessage(QStringLiteral("Cann't open port!"));
        return;
    }
    // A plain false leaves the window closed with no message from here.
    if (!opened) {
        return;
    }
    // The receive pane is told first, then listeners, so the status bar can name the port; the
    // flag is set last.
    receive_->PortOpened();
    emit PortOpened();
    Button_OpenClose->setText(QStringLiteral("Close"));
    Label2->setText(QStringLiteral(" Openned!"));
    terminalPortOpen_ = true;
}

void TSComAssistantForm::ClosePort() {
    // EnterClosedState runs after the senders stop, so the Send button it updates sees nothing of
    // ours still sending.
    port_.ClosePort();
    send_->StopAutoSend();
    macroBar_->StopAll();
    EnterClosedState();
}

void TSComAssistantForm::EnterClosedState() {
    Button_OpenClose->setText(QStringLiteral("Open"));
    Label2->setText(QStringLiteral(" Closed!"));
    terminalPortOpen_ = false;
    send_->UpdateSendButton();
}

void TSComAssistantForm::HandleDeviceLost(const QString& displayName) {
    // A loss reported after the window already closed the port is ignored, so the message shows at
    // most once for each time the port was opened.
    if (!terminalPortOpen_) {
        return;
    }
    ClosePort();
    dialogs_.ShowMessage(QStringLiteral("Read %1 Err!").arg(displayName));
}

}  // namespace tracelet
