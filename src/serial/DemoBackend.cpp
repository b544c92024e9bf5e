#include "DemoBackend.h"

#include <array>
#include <span>

namespace tracelet {

SerialPort::DemoBackend::DemoBackend(SerialPort& owner) : Backend(owner) {
    writeDone_.setSingleShot(true);
    writeDone_.setInterval(0);
    connect(&writeDone_, &QTimer::timeout, this, [this] { ReportWriteFinished(true); });
}

SerialPort::Backend::OpenStep SerialPort::DemoBackend::Open(const PortSettings& settings) {
    if (!LineSettingsInRange(settings)) {
        return OpenStep::SetState;
    }
    target_ = std::make_unique<target::SimulatedTarget>(target::LineSettings{
        settings.BaudRate, settings.DataBits, settings.Parity, settings.StopBits});
    clock_.start();
    return OpenStep::Done;
}

void SerialPort::DemoBackend::Close() {
    writeDone_.stop();
    target_.reset();
}

void SerialPort::DemoBackend::CatchUp() {
    target_->AdvanceTo(clock_.nsecsElapsed() / 1000);
}

std::size_t SerialPort::DemoBackend::Read(std::uint8_t* buffer) {
    if (!target_) {
        return 0;
    }
    CatchUp();
    return target_->TakeTransmitted(std::span(buffer, SerialPort::kReadBound));
}

bool SerialPort::DemoBackend::Write(const std::uint8_t* bytes, std::size_t count) {
    if (!target_) {
        return false;
    }
    CatchUp();
    target_->Receive(std::span(bytes, count));
    return true;
}

void SerialPort::DemoBackend::Purge() {
    writeDone_.stop();
    if (!target_) {
        return;
    }
    CatchUp();
    std::array<std::uint8_t, SerialPort::kReadBound> discarded;
    while (target_->TakeTransmitted(discarded) > 0) {
    }
}

bool SerialPort::DemoBackend::StartWrite(const QByteArray& bytes) {
    if (!Write(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
               static_cast<std::size_t>(bytes.size()))) {
        return false;
    }
    writeDone_.start();
    return true;
}

}  // namespace tracelet
