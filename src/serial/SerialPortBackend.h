#pragma once

#include "PortSettings.h"
#include "SerialPort.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tracelet {

// What sits behind an open SerialPort: a real device or the built-in simulated target.
// A backend lives from a successful Open to Close; after Close it never calls back, and the
// port disposes of it with deleteLater, because Close may run inside one of its own callbacks.
class SerialPort::Backend : public QObject {
  public:
    // The open sequence stops at the first step that fails.
    enum class OpenStep { Done, Open, Purge, GetState, SetState };

    explicit Backend(SerialPort& owner) : QObject(&owner), owner_(owner) {}

    virtual OpenStep Open(const PortSettings& settings) = 0;
    // Releases the device, discarding output it still holds; a pending write is dropped
    // silently (the port reports it).
    virtual void Close() = 0;
    virtual std::size_t Read(std::uint8_t* buffer) = 0;
    virtual bool Write(const std::uint8_t* bytes, std::size_t count) = 0;
    // Drops queued input and output, including a pending write (silently, as Close does).
    virtual void Purge() = 0;
    virtual bool StartWrite(const QByteArray& bytes) = 0;
    virtual bool WritePending() const = 0;
    // Reports what of a pending write has left by now, so that a close or a purge drops only
    // what the far end never got.
    virtual void SettleWrite() {}
    // After a failed Open: the system refused the device to this user (not missing, not busy).
    virtual bool AccessRefused() const { return false; }

  protected:
    // Called by the backends; the port ignores a backend it no longer holds.
    void ReportDeviceLost() { owner_.HandleDeviceLost(*this); }
    void ReportWriteFinished(bool ok) { owner_.HandleWriteFinished(*this, ok); }
    void ReportBytesWritten(qint64 count) { owner_.HandleBytesWritten(*this, count); }
    void ReportWriteStalled() { owner_.HandleWriteStalled(*this); }

  private:
    SerialPort& owner_;
};

// DataBits 5..8, Parity 0..4, StopBits 0..2 and a positive baud rate.
bool LineSettingsInRange(const PortSettings& settings);

// How long a write of `count` bytes may take before it counts as failed: twice the time the
// bytes need on the line, plus a fixed margin for the driver and the scheduler.
std::chrono::milliseconds WriteTimeLimit(const PortSettings& settings, std::size_t count);

}  // namespace tracelet
