/*
 * Serves the port from the simulated board instead of a device. Each call first runs the board up
 * to now with CaughtUp. Blocking writes sleep until the board clock passes the last byte's
 * arrival, while StartWrite leaves a single-shot timer to report completion from the event loop.
 */
#include "DemoBackend.h"

#include <QThread>

#include <algorithm>
#include <climits>
#include <span>

namespace tracelet {

SerialPort::DemoBackend::DemoBackend(SerialPort& owner, std::unique_ptr<DemoBoard>& board)
    : Backend(owner), board_(board) {
    writeDone_.setSingleShot(true);
    writeDone_.setTimerType(Qt::PreciseTimer);
    connect(&writeDone_, &QTimer::timeout, this, &DemoBackend::WriteTimerFired);
}

SerialPort::Backend::OpenStep SerialPort::DemoBackend::Open(const PortSettings& settings) {
    // Settings out of range fail as the SetState step before the board is touched.
    if (!LineSettingsInRange(settings)) {
        return OpenStep::SetState;
    }
    const target::LineSettings line{settings.BaudRate, settings.DataBits, settings.Parity,
                                    settings.StopBits};
    // A board powered on by an earlier open keeps its state and only reopens its line.
    if (board_) {
        board_->CaughtUp().OpenLine(line);
    } else {
        board_ = std::make_unique<DemoBoard>(line);
    }
    open_ = true;
    return OpenStep::Done;
}

void SerialPort::DemoBackend::Close() {
    writeDone_.stop();
    if (open_) {
        board_->CaughtUp().CloseLine();
        open_ = false;
    }
}

std::size_t SerialPort::DemoBackend::Read(std::uint8_t* buffer) {
    if (!open_) {
        return 0;
    }
    // Takes at most kReadBound bytes the target has transmitted up to now.
    return board_->CaughtUp().TakeTransmitted(std::span(buffer, SerialPort::kReadBound));
}

bool SerialPort::DemoBackend::Write(const std::uint8_t* bytes, std::size_t count) {
    if (!open_) {
        return false;
    }
    // The result is the board time, in microseconds, at which the last byte has arrived; usleep
    // takes microseconds too.
    const std::int64_t sent = board_->CaughtUp().SendFromHost(std::span(bytes, count));
    // Returns once the bytes have crossed the line, as a device's write returns once its output
    // has drained; the wait runs no event loop.
    for (std::int64_t now = board_->Now(); now < sent; now = board_->Now()) {
        QThread::usleep(static_cast<unsigned long>(sent - now));
    }
    // Catches up once more, so the target has handled the arrived bytes before the call returns.
    board_->CaughtUp();
    return true;
}

void SerialPort::DemoBackend::Purge() {
    writeDone_.stop();
    if (open_) {
        board_->CaughtUp().Purge();
    }
}

bool SerialPort::DemoBackend::StartWrite(const QByteArray& bytes) {
    if (!open_) {
        return false;
    }
    writeSize_ = bytes.size();
    writeSentAt_ = board_->CaughtUp().SendFromHost(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size())));
    // Reported from the event loop even when there is nothing to wait for, as a device's is.
    WaitForWrite();
    return true;
}

void SerialPort::DemoBackend::WaitForWrite() {
    const std::int64_t millis =
        (std::max<std::int64_t>(writeSentAt_ - board_->Now(), 0) + 999) / 1000;
    writeDone_.start(static_cast<int>(std::min<std::int64_t>(millis, INT_MAX)));
}

void SerialPort::DemoBackend::WriteTimerFired() {
    // A timer may fire before the board clock reaches the arrival time, so it is started again for
    // the remainder.
    if (board_->Now() < writeSentAt_) {
        WaitForWrite();  // a timer may fire a little early
        return;
    }
    board_->CaughtUp();
    ReportBytesWritten(writeSize_);
    ReportWriteFinished(true);
}

}  // namespace tracelet
