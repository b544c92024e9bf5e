/*
 * Connects a Recorder to the window. Record asks for a CSV path and starts the recorder; Stop goes
 * straight to Recorder::Stop. Every Changed signal from the recorder runs Refresh, which switches
 * the two actions and shows or hides the status bar panel. The constructor calls Refresh once, so
 * the controls match the recorder's state before any signal arrives.
 */
#include "RecorderControls.h"

#include "app/window/WindowParts.h"
#include "common/UserDialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

namespace tracelet {

namespace {

const FileDialogOptions kRecordDialog{QStringLiteral("CSV (*.csv)|*.csv"), QStringLiteral("csv"),
                                      true};

// Whole minutes and zero-padded seconds, with the fraction dropped: 125.7 s gives "2:05". Minutes
// are not carried into hours, so 3700 s gives "61:40".
QString DurationText(double seconds) {
    const auto whole = static_cast<qint64>(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

RecorderControls::RecorderControls(const WindowParts& window, Recorder::Parts parts)
    : QObject(&window.window),
      dialogs_(parts.dialogs),
      recorder_(std::move(parts)),
      record_(new QAction(QStringLiteral("&Record..."), &window.window)),
      stop_(new QAction(QStringLiteral("Stop Recordin&g"), &window.window)),
      panel_(new QLabel) {
    record_->setObjectName(QStringLiteral("Record1"));
    record_->setStatusTip(
        QStringLiteral("Write every point of the run to a CSV file as it "
                       "arrives; starts with the next RUN when none is going"));
    stop_->setObjectName(QStringLiteral("StopRecording1"));
    stop_->setStatusTip(QStringLiteral("Close the recorded CSV file"));
    connect(record_, &QAction::triggered, this, &RecorderControls::RecordClick);
    // Stop needs no confirmation; Refresh follows through the recorder's Changed signal.
    connect(stop_, &QAction::triggered, &recorder_, &Recorder::Stop);
    connect(&recorder_, &Recorder::Changed, this, &RecorderControls::Refresh);

    panel_->setObjectName(QStringLiteral("RecordPanel"));
    panel_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    window.statusBar.addPermanentWidget(panel_);
    Refresh();
    window.file.insertActions(&window.fileEntriesEnd, {record_, stop_});
}

void RecorderControls::RecordClick() {
    // Cancelling the file dialog leaves the recorder untouched.
    if (const std::optional<QString> path = dialogs_.AskSaveFileName(kRecordDialog)) {
        recorder_.Start(*path);
    }
}

void RecorderControls::Refresh() {
    const bool recording = recorder_.IsRecording();
    // Exactly one of the two actions is enabled at a time.
    record_->setEnabled(!recording);
    stop_->setEnabled(recording);
    panel_->setVisible(recording);
    if (recording) {
        // The text is updated only while recording; the panel is hidden otherwise. The size is
        // formatted by the system locale.
        panel_->setText(QStringLiteral("REC %1  %2  %3")
                            .arg(QFileInfo(recorder_.Path()).fileName(),
                                 QLocale::system().formattedDataSize(recorder_.BytesWritten()),
                                 DurationText(recorder_.Seconds())));
    }
}

}  // namespace tracelet
