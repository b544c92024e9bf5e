/*
 * Builds the log button, format box and status label, turns button clicks into TerminalLog start
 * and stop calls, and redraws all three controls whenever the log emits Changed. The button
 * toggles: a running log is stopped, otherwise a save dialog picks the file and the format box's
 * index chooses raw or hex-dump output. The status label stays hidden until a log is running, and
 * the format box is locked for as long as it runs.
 */
#include "LogControls.h"

#include "MiddleElidedLabel.h"
#include "TerminalControls.h"
#include "TerminalLog.h"
#include "common/UserDialogs.h"

#include <QComboBox>
#include <QLocale>
#include <QPushButton>

#include <optional>

namespace tracelet {

LogControls::LogControls(TerminalLog& log, UserDialogs& dialogs, QWidget& controlsParent,
                         QObject* parent)
    : QObject(parent),
      Button_Log(Named(new QPushButton(QStringLiteral("Log..."), &controlsParent),
                       QStringLiteral("Button_Log"))),
      LogFormatBox(Named(new QComboBox(&controlsParent), QStringLiteral("LogFormatBox"))),
      LogStatus(Named(new MiddleElidedLabel(&controlsParent), QStringLiteral("LogStatus"))),
      log_(log),
      dialogs_(dialogs) {
    Button_Log->setToolTip(QStringLiteral("Write every received and sent byte to a file"));
    LogFormatBox->addItem(QStringLiteral("Hex dump"));
    LogFormatBox->addItem(QStringLiteral("Raw bytes"));
    LogFormatBox->setToolTip(
        QStringLiteral("Hex dump: each block with its time and direction; raw: the bytes alone"));
    // Stays hidden until the log emits Changed, since only ShowLogStatus shows it.
    LogStatus->hide();

    connect(Button_Log, &QPushButton::clicked, this, &LogControls::LogClick);
    connect(&log_, &TerminalLog::Changed, this, &LogControls::ShowLogStatus);
}

void LogControls::LogClick() {
    if (log_.IsLogging()) {
        log_.Stop();
        return;
    }
    // Index 1 is "Raw bytes", the second item added in the constructor; any other index means hex
    // dump.
    const bool raw = LogFormatBox->currentIndex() == 1;
    const FileDialogOptions options =
        raw ? FileDialogOptions{QStringLiteral("Raw bytes (*.bin)|*.bin|All files (*)|*"),
                                QStringLiteral("bin"), true}
            : FileDialogOptions{QStringLiteral("Log (*.log)|*.log|Text (*.txt)|*.txt|All files "
                                               "(*)|*"),
                                QStringLiteral("log"), true};
    // A cancelled dialog gives no path, and then no log is started.
    if (const std::optional<QString> path = dialogs_.AskSaveFileName(options)) {
        log_.Start(*path, raw ? LogFormat::Raw : LogFormat::HexDump);
    }
}

void LogControls::ShowLogStatus() {
    const bool logging = log_.IsLogging();
    Button_Log->setText(logging ? QStringLiteral("Stop Log") : QStringLiteral("Log..."));
    // The format cannot be changed while a file is being written.
    LogFormatBox->setEnabled(!logging);
    LogStatus->setVisible(logging);
    if (logging) {
        // The path sits between a fixed prefix and a size suffix; the size is in the system
        // locale's data-size units.
        LogStatus->SetParts(
            QStringLiteral("Log: "), log_.Path(),
            QStringLiteral("  ") + QLocale::system().formattedDataSize(log_.Size()));
    }
}

}  // namespace tracelet
