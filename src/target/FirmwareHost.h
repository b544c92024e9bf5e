#pragma once

#include <cstdint>
#include <vector>

namespace tracelet::target {

// The hardware under the reference firmware, as its board hooks see it.
class FirmwareBoard {
  public:
    virtual void Send(std::uint8_t byte) = 0;             // write the UART transmit register
    virtual void SetTransmitInterrupt(bool enabled) = 0;  // transmit-register-empty interrupt
    // Memory access of 1, 2 or 4 bytes at an aligned address.
    virtual std::uint32_t Read(std::uint32_t address, std::uint8_t size) = 0;
    virtual void Write(std::uint32_t address, std::uint8_t size, std::uint32_t value) = 0;
    virtual bool MayWrite(std::uint32_t address) = 0;  // whether the PC may write there
    virtual std::uint32_t PeriodNanos() = 0;           // the monitor period, 0 when not known

  protected:
    ~FirmwareBoard() = default;
};

// One target's copy of the firmware. The firmware keeps its state in file-scope variables, as
// on a board; each call makes this copy's state the firmware's (saving the other copy's first)
// and runs the routine with `board` behind the hooks, so several targets can live side by side
// on one thread. Routines must not be called from inside a hook.
class FirmwareInstance {
  public:
    FirmwareInstance();  // power-on state
    ~FirmwareInstance();
    FirmwareInstance(const FirmwareInstance&) = delete;
    FirmwareInstance& operator=(const FirmwareInstance&) = delete;

    void Receive(std::uint8_t byte, FirmwareBoard& board);
    void Transmit(FirmwareBoard& board);
    // Returns whether the monitor routine changed the firmware state.
    bool Monitor(FirmwareBoard& board);

  private:
    void Load();
    template <typename Routine>
    void Run(FirmwareBoard& board, Routine routine);

    std::vector<unsigned char> state_;  // the state while another copy is loaded
    std::vector<unsigned char> before_;
};

}  // namespace tracelet::target
