/*
 * Writes the terminal's traffic to a log file through a checked writer over file_, and writer_ is
 * present exactly while a log runs. Start opens the file and arms the flush timer; Record and the
 * timer's Flush write and flush; any failed write or flush goes to Fail, which closes the file and
 * tells the user. Changed is emitted on start, stop and failure, and on a flush that follows
 * growth.
 */
#include "TerminalLog.h"

#include "HexDump.h"
#include "HostTime.h"
#include "common/UserDialogs.h"
#include "files/NativePath.h"
#include "files/RegularFile.h"

#include <QDateTime>

namespace tracelet {

TerminalLog::TerminalLog(UserDialogs& dialogs, QObject* parent)
    : QObject(parent), dialogs_(dialogs) {
    flushTimer_.setInterval(kFlushMilliseconds);
    connect(&flushTimer_, &QTimer::timeout, this, &TerminalLog::Flush);
}

TerminalLog::~TerminalLog() {
    // Whoever listens may be gone already.
    blockSignals(true);
    Stop();
}

bool TerminalLog::Start(const QString& path, LogFormat format) {
    // A running log is finished first, so a failed flush of it is reported before the new file
    // replaces anything.
    Stop();
    // Never a pipe or a device: opening one could block the window, and writing to a pipe whose
    // reader left would end the program.
    if (const std::optional<OpenFailure> failure =
            OpenRegularFileForWriting(NativePath(path), WriteOpen::Replace, file_)) {
        dialogs_.ShowMessage(SaveErrorText(path, failure->Reason));
        return false;
    }
    path_ = path;
    format_ = format;
    size_ = 0;
    writer_.emplace(file_);
    flushTimer_.start();
    // Only the hex dump format gets a header line; a raw log holds nothing but the traffic bytes.
    if (format_ == LogFormat::HexDump) {
        Write(LogHeaderText(QDateTime::currentDateTime()).toLatin1());
    }
    emit Changed();
    // Returns IsLogging rather than true, since a failed header write has already closed the log
    // through Fail.
    return IsLogging();
}

void TerminalLog::Stop() {
    if (!writer_) {
        return;
    }
    // Fail closes the file and emits Changed itself, so Stop returns without doing either a second
    // time.
    if (!writer_->Flush()) {
        Fail();
        return;
    }
    Close();
    emit Changed();
}

void TerminalLog::Record(LogDirection direction, std::span<const std::uint8_t> bytes,
                         const QTime& at) {
    // With no running log or no bytes nothing is written, so an empty block never adds a zero-byte
    // entry to a hex dump log.
    if (!writer_ || bytes.empty()) {
        return;
    }
    Write(format_ == LogFormat::Raw ? QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size()))
                                    : LogBlockText(direction, bytes, at).toLatin1());
}

void TerminalLog::Write(const QByteArray& text) {
    if (!writer_->Write(text)) {
        Fail();
        return;
    }
    size_ += text.size();
    // grew_ lets Flush emit Changed at most once per timer tick however many writes came in
    // between: 40 writes within 500 ms give one emit.
    grew_ = true;
}

void TerminalLog::Flush() {
    if (!writer_->Flush()) {
        Fail();
        return;
    }
    if (grew_) {
        grew_ = false;
        emit Changed();
    }
}

void TerminalLog::Fail() {
    // The reason is read before Close resets writer_.
    const QString reason = writer_->Reason();
    Close();
    emit Changed();
    dialogs_.ShowMessage(SaveErrorText(path_, reason) +
                         QStringLiteral("\nThe log has stopped; what was written before is kept."));
}

void TerminalLog::Close() {
    flushTimer_.stop();
    writer_.reset();
    // Nothing is left in the buffer after a good flush; after a failure what is left cannot be
    // written, and closing must not try again.
    file_.close();
}

QString LogHeaderText(const QDateTime& start) {
    return QStringLiteral("DAzo Assistant log started ") +
           start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\n');
}

QString LogBlockText(LogDirection direction, std::span<const std::uint8_t> bytes, const QTime& at) {
    return HostTimeText(at) +
           (direction == LogDirection::Received ? QStringLiteral(" RX ") : QStringLiteral(" TX ")) +
           QStringLiteral("%1 bytes\n").arg(bytes.size()) + HexDumpText(bytes);
}

}  // namespace tracelet
