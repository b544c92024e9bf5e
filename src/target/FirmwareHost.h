#pragma once

#include <cstdint>
#include <vector>

namespace tracelet::target {

// The hardware under the reference firmware, as its board hooks see it.
class FirmwareBoard {
  public:
    virtual void Send(std::uint8_t byte) = 0;             // write the UART transmit register
    virtual void SetTransmitInterrupt(bool enabled) = 0;  // transmit-register-empty interrupt
    virtual std::uint16_t Read16(std::uint32_t address) = 0;

  protected:
    ~FirmwareBoard() = default;
};

// One target's copy of the firmware. The firmware keeps its state in file-scope variables, as
// on a board; each call restores this copy's state, runs the routine with `board` behind the
// hooks and saves the state again, so several targets can live side by side on one thread.
// Routines must not be called from inside a hook.
class FirmwareInstance {
  public:
    FirmwareInstance();  // power-on state

    void Receive(std::uint8_t byte, FirmwareBoard& board);
    void Transmit(FirmwareBoard& board);
    // Returns whether the monitor routine changed the firmware state.
    bool Monitor(FirmwareBoard& board);

  private:
    bool Run(FirmwareBoard& board, void (*routine)(void*), void* argument);

    std::vector<unsigned char> state_;
    std::vector<unsigned char> scratch_;
};

}  // namespace tracelet::target
