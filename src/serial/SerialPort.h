#pragma once

#include "PortSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tracelet {

class UserDialogs;

// The one serial port of the program. Opening reads the shared PortSettings and follows the open
// sequence (open, purge, read line settings, apply line settings), each step with its own message.
// The DevicePath "DEMO" attaches the built-in simulated target instead of a device; it stays
// powered from its first open for as long as the port lives.
// Everything runs on the GUI thread; no call blocks without a bound.
class SerialPort : public QObject {
    Q_OBJECT
  public:
    static constexpr std::size_t kReadBound = 8192;

    SerialPort(const PortSettings& settings, UserDialogs& dialogs, QObject* parent = nullptr);
    ~SerialPort() override;

    // Closes whatever is open, then opens and configures the port named by the settings. On a
    // failure shows "Open COM%d Err!", "Purge COM%d Err!", "Get Initial COM%d State Err!" or
    // "Reset COM%d State Err!" (with the display name), leaves the port closed, returns false.
    // A device the user may not open gets a second message that says why (PortPermission.h).
    bool OpenPort();

    // Discards pending output and closes; harmless when closed. Never blocks.
    void ClosePort();

    bool IsOpen() const;

    // Copies at most kReadBound queued bytes into buffer (which holds kReadBound bytes) and
    // returns how many; 0 when nothing waits, the port is closed or the read fails. Never waits.
    std::size_t ReadPort(std::uint8_t* buffer);

    // Writes the bytes and returns once they have left the device, or false on failure, on a
    // closed port, or when the line has not taken them within a bound derived from the count
    // and the line speed.
    bool WritePort(const std::uint8_t* bytes, std::size_t count);

    // Aborts pending reads and writes and empties both directions.
    void PurgePort();

    // Starts a write that completes in the background; WriteFinished reports the outcome, also
    // when ClosePort, PurgePort or a lost device ends the write early (then false, before that
    // call returns). BytesWritten reports its bytes as they leave the device. A write the line
    // has not taken within its bound is reported by WriteStalled and stays pending: its bytes
    // go when the line takes data again, or are dropped by ClosePort and PurgePort. Returns
    // false (and emits nothing) when the port is closed or a write is still pending. WritePort
    // refuses to write while a write is pending.
    bool StartWrite(const QByteArray& bytes);
    bool WritePending() const;

    // The name shown in messages: of the open port, or of the settings when closed.
    QString DisplayName() const;

  signals:
    // The device reported a fatal error (unplugged, the far end of a pseudo-terminal went away).
    // The port has already been closed when this is emitted.
    void DeviceLost(const QString& displayName);
    void WriteFinished(bool ok);
    // More bytes of the background write have left the device (not merely the program).
    void BytesWritten(qint64 count);
    // The background write has passed its bound; emitted once per write.
    void WriteStalled();

  private:
    class Backend;
    class DeviceBackend;
    class DemoBackend;
    class DemoBoard;

    // Called by the backend in use; calls from a backend that was let go are ignored.
    void HandleDeviceLost(Backend& from);
    void HandleWriteFinished(Backend& from, bool ok);
    void HandleBytesWritten(Backend& from, qint64 count);
    void HandleWriteStalled(Backend& from);
    // Closes the backend and disposes of it once control is back in the event loop; returns
    // whether a write was still pending.
    bool ReleaseBackend();

    const PortSettings& settings_;
    UserDialogs& dialogs_;
    // A child of this object; null while closed.
    Backend* backend_ = nullptr;
    QString openName_;
    // The simulated target behind "DEMO", powered from its first open for the life of the port.
    std::unique_ptr<DemoBoard> demoBoard_;
};

}  // namespace tracelet
