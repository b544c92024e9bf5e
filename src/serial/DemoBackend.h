#pragma once

#include "SerialPortBackend.h"
#include "target/SimulatedTarget.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace tracelet {

// The built-in simulated target on a clock of its own. The port powers it on at the first DEMO
// open and keeps it for as long as the port lives, as a board stays powered while the PC closes
// and reopens its port: addresses, link mode, sample clock and counter carry on.
class SerialPort::DemoBoard {
  public:
    explicit DemoBoard(const target::LineSettings& line) : target_(line) { clock_.start(); }

    // Microseconds since power-on.
    std::int64_t Now() const { return clock_.nsecsElapsed() / 1000; }
    // Runs the target up to now.
    target::SimulatedTarget& CaughtUp() {
        target_.AdvanceTo(Now());
        return target_;
    }

  private:
    target::SimulatedTarget target_;
    QElapsedTimer clock_;
};

// The simulated target in place of a device: the line settings pace both directions as they
// would pace a real line, and while the port is closed the board runs on, its bytes lost.
class SerialPort::DemoBackend : public SerialPort::Backend {
  public:
    // `board` is the port's: null until the first open powers it on.
    DemoBackend(SerialPort& owner, std::unique_ptr<DemoBoard>& board);

    OpenStep Open(const PortSettings& settings) override;
    void Close() override;
    std::size_t Read(std::uint8_t* buffer) override;
    bool Write(const std::uint8_t* bytes, std::size_t count) override;
    void Purge() override;
    bool StartWrite(const QByteArray& bytes) override;
    bool WritePending() const override { return writeDone_.isActive(); }

  private:
    // The pending write is reported once its last byte has crossed the line.
    void WaitForWrite();
    void WriteTimerFired();

    std::unique_ptr<DemoBoard>& board_;
    bool open_ = false;
    std::int64_t writeSentAt_ = 0;  // board time when the pending write's last byte has arrived
    qint64 writeSize_ = 0;
    QTimer writeDone_;
};

}  // namespace tracelet
