#pragma once

#include "files/AtomicSave.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <span>

namespace tracelet {

class UserDialogs;

enum class LogFormat {
    HexDump,  // a header line with the start date; per block a line with the host time, the
              // direction and the count, then its dump
    Raw,      // the bytes of both directions as they passed, nothing added
};

enum class LogDirection { Received, Sent };

// Writes every byte the terminal receives or sends to a file as it passes. The file is written
// directly (it is a log, not a save: whatever reached it stays), buffered, and flushed every
// kFlushMilliseconds so a crash loses at most that much. Every write is checked: the first one
// that fails or comes back short (a full disk) stops the log with a message, and the file keeps
// what was written before.
class TerminalLog : public QObject {
    Q_OBJECT
  public:
    static constexpr int kFlushMilliseconds = 500;

    explicit TerminalLog(UserDialogs& dialogs, QObject* parent = nullptr);
    ~TerminalLog() override;

    // Replaces the file at path (stopping a log already running); false, after a message, when
    // it cannot be created.
    bool Start(const QString& path, LogFormat format);
    // Flushes and closes; a failed flush is reported as a failed write is.
    void Stop();

    void Record(LogDirection direction, std::span<const std::uint8_t> bytes, const QTime& at);

    bool IsLogging() const { return writer_.has_value(); }
    const QString& Path() const { return path_; }
    // Bytes handed to the file so far.
    qint64 Size() const { return size_; }

  signals:
    // Started, stopped, or the file grew.
    void Changed();

  private:
    void Write(const QByteArray& text);
    void Flush();
    void Fail();
    void Close();

    UserDialogs& dialogs_;
    QString path_;
    LogFormat format_ = LogFormat::HexDump;
    QFile file_;
    std::optional<CheckedWriter> writer_;
    qint64 size_ = 0;
    bool grew_ = false;
    QTimer flushTimer_;
};

// The hex dump log's first line: when it started, with the date, which the blocks' times leave out.
QString LogHeaderText(const QDateTime& start);

// One block as the hex dump log shows it: "hh:mm:ss.zzz RX 5 bytes" (TX for sent), then its dump.
QString LogBlockText(LogDirection direction, std::span<const std::uint8_t> bytes, const QTime& at);

}  // namespace tracelet
