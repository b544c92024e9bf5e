#include "DeviceBackend.h"

#include <QThread>

#include <algorithm>
#include <array>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace tracelet {

namespace {

constexpr qint64 kReadBufferSize = static_cast<qint64>(SerialPort::kReadBound);
constexpr int kWritePollMillis = 5;

constexpr std::array kDataBits = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                  QSerialPort::Data8};
constexpr std::array kParities = {QSerialPort::NoParity, QSerialPort::OddParity,
                                  QSerialPort::EvenParity, QSerialPort::MarkParity,
                                  QSerialPort::SpaceParity};
constexpr std::array kStopBits = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                  QSerialPort::TwoStop};

// The platform calls behind the port: QSerialPort covers open, settings, reads and writes, but
// neither reading the line state back nor the queue of bytes the driver has yet to send.
#ifdef Q_OS_UNIX

bool ReadLineState(QSerialPort& port, termios& state) {
    return ::tcgetattr(port.handle(), &state) == 0;
}

// A driver may take the settings and quietly keep others (a pseudo-terminal always keeps 8 data
// bits and no parity); reading them back catches that.
bool LineFramingTaken(QSerialPort& port, const PortSettings& settings) {
    termios state{};
    // There is no one and a half stop bits here.
    if (settings.StopBits == 1 || !ReadLineState(port, state)) {
        return false;
    }
    constexpr std::array<tcflag_t, 4> kSizes = {CS5, CS6, CS7, CS8};
    tcflag_t parity = 0;
    if (settings.Parity != 0) {
        parity |= PARENB;
    }
    if (settings.Parity == 1 || settings.Parity == 3) {
        parity |= PARODD;
    }
    tcflag_t parityMask = PARENB | PARODD;
#ifdef CMSPAR
    if (settings.Parity >= 3) {
        parity |= CMSPAR;
    }
    parityMask |= CMSPAR;
#endif
    const tcflag_t stop = settings.StopBits == 2 ? CSTOPB : 0;
    return (state.c_cflag & CSIZE) == kSizes[static_cast<std::size_t>(settings.DataBits - 5)] &&
           (state.c_cflag & parityMask) == parity && (state.c_cflag & CSTOPB) == stop;
}

// Bytes the driver has taken but not yet put on the line. A pseudo-terminal always reads 0: its
// bytes wait in the far end's input instead, where they count as gone.
qint64 DriverOutputQueue(QSerialPort& port) {
    int queued = 0;
    return ::ioctl(port.handle(), TIOCOUTQ, &queued) == 0 ? std::max(queued, 0) : 0;
}

// Waits until the device takes more output: writing into a full driver queue fails with an
// error that QSerialPort reports as a lost device.
bool WaitUntilWritable(QSerialPort& port, int millis) {
    pollfd watch{port.handle(), POLLOUT, 0};
    return ::poll(&watch, 1, millis) > 0 && (watch.revents & POLLOUT) != 0;
}

#else

bool LineFramingTaken(QSerialPort&, const PortSettings&) {
    return true;
}

qint64 DriverOutputQueue(QSerialPort&) {
    return 0;
}

bool WaitUntilWritable(QSerialPort&, int millis) {
    QThread::msleep(static_cast<unsigned long>(std::min(millis, 1)));
    return true;
}

#endif

bool LineStateReadable(QSerialPort& port) {
#ifdef Q_OS_UNIX
    termios state{};
    return ReadLineState(port, state);
#else
    return port.isOpen();
#endif
}

bool OutputDrained(QSerialPort& port) {
    return DriverOutputQueue(port) == 0;
}

}  // namespace

SerialPort::DeviceBackend::DeviceBackend(SerialPort& owner) : Backend(owner) {
    writePoll_.setInterval(kWritePollMillis);
    connect(&writePoll_, &QTimer::timeout, this, [this] { CheckPendingWrite(); });
    connect(&port_, &QSerialPort::bytesWritten, this, [this] { CheckPendingWrite(); });
    connect(&port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { HandleError(error); });
}

SerialPort::Backend::OpenStep SerialPort::DeviceBackend::Open(const PortSettings& settings) {
    settings_ = settings;
    port_.setPortName(PortDevicePath(settings));
    // Bytes beyond this stay in the driver until the program reads.
    port_.setReadBufferSize(kReadBufferSize);
    if (!port_.open(QIODevice::ReadWrite)) {
        // Qt reports a device in use as a permission error too; the port tells them apart.
        accessRefused_ = port_.error() == QSerialPort::PermissionError;
        return OpenStep::Open;
    }
    if (!port_.clear(QSerialPort::AllDirections)) {
        return OpenStep::Purge;
    }
    if (!LineStateReadable(port_)) {
        return OpenStep::GetState;
    }
    if (!ApplyLineSettings()) {
        return OpenStep::SetState;
    }
    return OpenStep::Done;
}

bool SerialPort::DeviceBackend::ApplyLineSettings() {
    if (!LineSettingsInRange(settings_)) {
        return false;
    }
    const auto index = [](std::int32_t value) { return static_cast<std::size_t>(value); };
    return port_.setBaudRate(settings_.BaudRate) &&
           port_.setDataBits(kDataBits[index(settings_.DataBits - 5)]) &&
           port_.setParity(kParities[index(settings_.Parity)]) &&
           port_.setStopBits(kStopBits[index(settings_.StopBits)]) &&
           port_.setFlowControl(QSerialPort::NoFlowControl) && LineFramingTaken(port_, settings_);
}

void SerialPort::DeviceBackend::Close() {
    writePending_ = false;
    writePoll_.stop();
    // No callbacks from here on: Close may run inside one of them.
    port_.disconnect(this);
    if (port_.isOpen()) {
        // Output is dropped only where the driver still holds some (a close would wait for it
        // to drain); on a pseudo-terminal dropping it would also take bytes the far end has
        // been sent but not yet read.
        port_.clear(OutputDrained(port_) ? QSerialPort::Input : QSerialPort::AllDirections);
        port_.close();
    }
}

std::size_t SerialPort::DeviceBackend::Read(std::uint8_t* buffer) {
    // QSerialPort fills its buffer from the event loop; pull what the driver holds now, so a
    // read sees every queued byte even when no event loop turn came in between.
    while (port_.isOpen() && port_.bytesAvailable() < kReadBufferSize &&
           port_.waitForReadyRead(0)) {
    }
    if (!port_.isOpen()) {
        return 0;
    }
    // Line errors and the time-out of the zero wait mean nothing here.
    port_.clearError();
    const qint64 count = port_.read(reinterpret_cast<char*>(buffer), kReadBufferSize);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool SerialPort::DeviceBackend::Write(const std::uint8_t* bytes, std::size_t count) {
    const QDeadlineTimer deadline(WriteTimeLimit(settings_, count));
    const auto size = static_cast<qint64>(count);
    bool sent =
        port_.write(reinterpret_cast<const char*>(bytes), size) == size && HandOverOutput(deadline);
    while (sent && !OutputDrained(port_)) {
        QThread::msleep(1);
        sent = !deadline.hasExpired();
    }
    if (!sent && port_.isOpen()) {
        // Nothing of a failed write may go out later.
        port_.clear(QSerialPort::Output);
    }
    return sent;
}

bool SerialPort::DeviceBackend::HandOverOutput(const QDeadlineTimer& deadline) {
    bool writable = true;
    for (;;) {
        if (!port_.isOpen()) {
            return false;
        }
        const bool handedOver = port_.bytesToWrite() == 0;
        // Writes the next chunk, or with nothing left settles the count of the last one.
        if (writable && !port_.flush()) {
            return false;
        }
        if (handedOver) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        writable = WaitUntilWritable(
            port_, static_cast<int>(std::min<qint64>(deadline.remainingTime(), kWritePollMillis)));
    }
}

void SerialPort::DeviceBackend::Purge() {
    writePending_ = false;
    writePoll_.stop();
    // As in Close: output that has left stays gone, also on a pseudo-terminal.
    const bool outputHeld = port_.bytesToWrite() > 0 || !OutputDrained(port_);
    port_.clear(outputHeld ? QSerialPort::AllDirections : QSerialPort::Input);
}

bool SerialPort::DeviceBackend::StartWrite(const QByteArray& bytes) {
    if (port_.write(bytes) != bytes.size()) {
        port_.clear(QSerialPort::Output);
        return false;
    }
    writeDeadline_.setRemainingTime(
        WriteTimeLimit(settings_, static_cast<std::size_t>(bytes.size())));
    writeSize_ = bytes.size();
    writeLeft_ = 0;
    stallReported_ = false;
    writePending_ = true;
    writePoll_.start();
    return true;
}

qint64 SerialPort::DeviceBackend::ReportLeftBytes() {
    const qint64 queued = port_.bytesToWrite() + DriverOutputQueue(port_);
    const qint64 left = std::max(writeSize_ - queued, writeLeft_);
    if (left > writeLeft_) {
        const qint64 more = left - writeLeft_;
        writeLeft_ = left;
        ReportBytesWritten(more);
    }
    return queued;
}

void SerialPort::DeviceBackend::SettleWrite() {
    if (writePending_) {
        ReportLeftBytes();
    }
}

void SerialPort::DeviceBackend::CheckPendingWrite() {
    if (!writePending_) {
        return;
    }
    const qint64 queued = ReportLeftBytes();
    // A listener may have closed or purged the port.
    if (!writePending_) {
        return;
    }
    if (queued == 0) {
        FinishPendingWrite(true);
    } else if (writeDeadline_.hasExpired() && !stallReported_) {
        // Nothing is dropped: what is left goes once the line takes data again, so the far end
        // never sees the rest of a frame replaced by the next one.
        stallReported_ = true;
        ReportWriteStalled();
    }
}

void SerialPort::DeviceBackend::FinishPendingWrite(bool ok) {
    writePending_ = false;
    writePoll_.stop();
    ReportWriteFinished(ok);
}

void SerialPort::DeviceBackend::HandleError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
        // The device is gone (a hung-up line reads as end of file, which Qt reports as a read
        // error); Qt repeats the error in a tight loop until the port is closed.
        ReportDeviceLost();
    } else if (error == QSerialPort::WriteError && writePending_) {
        port_.clear(QSerialPort::Output);
        FinishPendingWrite(false);
    }
}

}  // namespace tracelet
