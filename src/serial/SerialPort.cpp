/*
 * Implements the program's serial port as the owner of one backend at a time, chosen at each open:
 * the simulated target for DEMO, otherwise a device. Each public call checks for a backend and
 * forwards to it, and a write is refused while a background write is pending. Backends report back
 * through the Handle methods. These pass events on as signals only while the reporting backend is
 * still the current one, so a released backend no longer speaks for the port. ReleaseBackend is
 * how a backend is let go, and its callers emit WriteFinished(false) when a write was cut short.
 */
#include "SerialPort.h"

#include "DemoBackend.h"
#include "DeviceBackend.h"
#include "PortPermission.h"
#include "common/UserDialogs.h"

#include <QThread>

#include <utility>

namespace tracelet {

namespace {

// Settling time after the line settings changed, before the first byte is sent.
constexpr unsigned long kSettleMillis = 60;

}  // namespace

SerialPort::SerialPort(const PortSettings& settings, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), settings_(settings), dialogs_(dialogs) {}

SerialPort::~SerialPort() {
    // Frees the device now; the backend object itself goes with the children of this object.
    if (backend_ != nullptr) {
        backend_->Close();
    }
}

bool SerialPort::OpenPort() {
    // Closing first reports a write still pending on the previous backend as ended before the new
    // open begins.
    ClosePort();
    const QString name = PortDisplayName(settings_);
    Backend* backend = settings_.DevicePath == kDemoDevice
                           ? static_cast<Backend*>(new DemoBackend(*this, demoBoard_))
                           : static_cast<Backend*>(new DeviceBackend(*this));
    const Backend::OpenStep failed = backend->Open(settings_);
    if (failed != Backend::OpenStep::Done) {
        // AccessRefused is only consulted when the failure came at the Open step.
        const bool refused = failed == Backend::OpenStep::Open && backend->AccessRefused();
        backend->Close();
        backend->deleteLater();
        // SetState and Done, which cannot reach here, share the "Reset" text.
        const auto text = [&] {
            switch (failed) {
                case Backend::OpenStep::Open:
                    return QStringLiteral("Open %1 Err!");
                case Backend::OpenStep::Purge:
                    return QStringLiteral("Purge %1 Err!");
                case Backend::OpenStep::GetState:
                    return QStringLiteral("Get Initial %1 State Err!");
                case Backend::OpenStep::SetState:
                case Backend::OpenStep::Done:
                    break;
            }
            return QStringLiteral("Reset %1 State Err!");
        };
        dialogs_.ShowMessage(text().arg(name));
        // A refused device is the usual first meeting with a USB adapter on Linux: say why
        // and what helps, after the message every failed open shows.
        if (refused) {
            // The advice looks up the system path, e.g. /dev/ttyS0 for COM1, not the display name.
            // No advice is shown when FindDeniedDevice finds no access refusal.
            if (const auto denied = FindDeniedDevice(PortDevicePath(settings_))) {
                dialogs_.ShowMessage(PermissionAdvice(*denied));
            }
        }
        return false;
    }
    // backend_ is set only after success, so calls from a backend that failed to open never match
    // it.
    backend_ = backend;
    openName_ = name;
    // Sleeps without running the event loop, so no tick can use the port half-way through.
    QThread::msleep(kSettleMillis);
    return true;
}

void SerialPort::ClosePort() {
    if (ReleaseBackend()) {
        emit WriteFinished(false);
    }
}

bool SerialPort::IsOpen() const {
    return backend_ != nullptr;
}

std::size_t SerialPort::ReadPort(std::uint8_t* buffer) {
    return backend_ != nullptr ? backend_->Read(buffer) : 0;
}

bool SerialPort::WritePort(const std::uint8_t* bytes, std::size_t count) {
    return backend_ != nullptr && !backend_->WritePending() && backend_->Write(bytes, count);
}

void SerialPort::PurgePort() {
    if (backend_ == nullptr) {
        return;
    }
    backend_->SettleWrite();
    // Read after SettleWrite, so only a write still pending after settling counts as aborted. The
    // signal follows Purge, so listeners find both directions already emptied.
    const bool writeAborted = backend_->WritePending();
    backend_->Purge();
    if (writeAborted) {
        emit WriteFinished(false);
    }
}

bool SerialPort::StartWrite(const QByteArray& bytes) {
    return backend_ != nullptr && !backend_->WritePending() && backend_->StartWrite(bytes);
}

bool SerialPort::WritePending() const {
    return backend_ != nullptr && backend_->WritePending();
}

QString SerialPort::DisplayName() const {
    return backend_ != nullptr ? openName_ : PortDisplayName(settings_);
}

void SerialPort::HandleDeviceLost(Backend& from) {
    if (&from != backend_) {
        return;
    }
    const QString name = openName_;
    // WriteFinished(false) is emitted before DeviceLost, so listeners see the write end first.
    if (ReleaseBackend()) {
        emit WriteFinished(false);
    }
    emit DeviceLost(name);
}

void SerialPort::HandleWriteFinished(Backend& from, bool ok) {
    if (&from == backend_) {
        emit WriteFinished(ok);
    }
}

void SerialPort::HandleBytesWritten(Backend& from, qint64 count) {
    if (&from == backend_) {
        emit BytesWritten(count);
    }
}

void SerialPort::HandleWriteStalled(Backend& from) {
    if (&from == backend_) {
        emit WriteStalled();
    }
}

bool SerialPort::ReleaseBackend() {
    if (backend_ != nullptr) {
        backend_->SettleWrite();
    }
    // Clearing backend_ before Close makes IsOpen false and makes any Handle call made during
    // Close get ignored.
    Backend* backend = std::exchange(backend_, nullptr);
    if (backend == nullptr) {
        return false;
    }
    const bool writePending = backend->WritePending();
    backend->Close();
    // Deleted later rather than now, because the release may run inside the backend's own call to
    // HandleDeviceLost.
    backend->deleteLater();
    return writePending;
}

}  // namespace tracelet
