#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace tracelet::testing {

// A firmware ELF running on QEMU's LM3S6965 evaluation board, its UART0 on a pseudo-terminal.
// The board's end of the pty is held open and raw for the board's whole life: QEMU drops what
// the board sends until someone holds it and notices a new holder only late, and a pty left in
// cooked mode would echo the board's own frames back to it as commands.
// What the board sends is read and dropped until a program takes the line (sets its speed):
// a board whose output nobody reads stalls QEMU, and a stalled QEMU reads none of the program's
// first bytes before the program purges the line. QEMU is killed when the object goes away.
class QemuBoard {
  public:
    QemuBoard(const std::string& qemu, const std::string& elf);
    ~QemuBoard();
    QemuBoard(const QemuBoard&) = delete;
    QemuBoard& operator=(const QemuBoard&) = delete;

    // Empty once the board is up with its pty held; otherwise what went wrong.
    const std::string& Error() const { return error_; }
    const std::string& DevicePath() const { return devicePath_; }

    // Waits until the board has run long enough since its pty went raw to have forgotten what
    // the pty echoed to it before: the firmware restarts its receiver after 500 sampling
    // periods without a byte, and sends a frame of 9 bytes or more in each period.
    bool WaitUntilSettled(std::chrono::milliseconds timeout) const;

  private:
    std::string ReadLineWith(const std::string& text, std::chrono::milliseconds timeout);
    bool HoldPty();
    void DrainUntilTaken(const std::stop_token& stop);

    pid_t pid_ = -1;
    int output_ = -1;  // QEMU's stdout and stderr
    int pty_ = -1;
    std::string devicePath_;
    std::string error_;
    std::atomic<std::size_t> drained_ = 0;
    std::jthread drain_;
};

}  // namespace tracelet::testing
