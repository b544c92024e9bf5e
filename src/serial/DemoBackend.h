#pragma once

#include "SerialPortBackend.h"
#include "target/SimulatedTarget.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace tracelet {

// The built-in simulated target in place of a device: it runs on the time elapsed since the
// open, and the line settings pace it as they would pace a real line.
class SerialPort::DemoBackend : public SerialPort::Backend {
  public:
    explicit DemoBackend(SerialPort& owner);

    OpenStep Open(const PortSettings& settings) override;
    void Close() override;
    std::size_t Read(std::uint8_t* buffer) override;
    bool Write(const std::uint8_t* bytes, std::size_t count) override;
    void Purge() override;
    bool StartWrite(const QByteArray& bytes) override;
    bool WritePending() const override { return writeDone_.isActive(); }

  private:
    void CatchUp();

    std::unique_ptr<target::SimulatedTarget> target_;
    QElapsedTimer clock_;
    // The target takes written bytes at once; the outcome is still reported from the event loop,
    // as a device write's would be.
    QTimer writeDone_;
};

}  // namespace tracelet
