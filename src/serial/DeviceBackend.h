#pragma once

#include "SerialPortBackend.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QTimer>

namespace tracelet {

// A real serial device (or pseudo-terminal) through QSerialPort, flow control off.
class SerialPort::DeviceBackend : public SerialPort::Backend {
  public:
    explicit DeviceBackend(SerialPort& owner);

    OpenStep Open(const PortSettings& settings) override;
    void Close() override;
    std::size_t Read(std::uint8_t* buffer) override;
    bool Write(const std::uint8_t* bytes, std::size_t count) override;
    void Purge() override;
    bool StartWrite(const QByteArray& bytes) override;
    bool WritePending() const override { return writePending_; }
    void SettleWrite() override;
    bool AccessRefused() const override { return accessRefused_; }

  private:
    bool ApplyLineSettings();
    // Drives the port's own write buffer into the device until it is empty or the deadline
    // passes, without running the event loop.
    bool HandOverOutput(const QDeadlineTimer& deadline);
    void CheckPendingWrite();
    // Reports the bytes of the pending write that left since the last report; returns how many
    // are still queued.
    qint64 ReportLeftBytes();
    void FinishPendingWrite(bool ok);
    void HandleError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    PortSettings settings_;
    // The background write: polled until the device's output queue is empty, reporting its
    // bytes as they leave.
    QTimer writePoll_;
    QDeadlineTimer writeDeadline_;
    qint64 writeSize_ = 0;
    // Bytes of the background write reported as gone from the device.
    qint64 writeLeft_ = 0;
    bool stallReported_ = false;
    bool writePending_ = false;
    bool accessRefused_ = false;
};

}  // namespace tracelet
