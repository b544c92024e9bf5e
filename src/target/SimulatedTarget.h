#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tracelet::target {

// The line the simulated target sits on. Parity and stop-bit codes as in PortSettings.
struct LineSettings {
    std::int32_t BaudRate = 9600;
    std::int32_t DataBits = 8;
    std::int32_t Parity = 0;
    std::int32_t StopBits = 0;
};

// A target board running the reference firmware on a virtual serial line, driven by explicit
// time: the caller says what time it is, hands over the bytes the host sent and collects the
// bytes that have left the target's transmitter by then. The firmware's monitor routine runs once
// per sample period; the line speed paces both directions (start bit, data bits, parity, stop
// bits per byte). The memory is the demo map (sine, square, sawtooth, noise, counter, and a
// control loop's setpoint and response that the PC may write). The firmware speaks the link's
// extension, with a recorder of 4096 samples, and states the sample period as its monitor period.
//
// The board stays powered while the host's end of the line closes and opens again: addresses,
// link mode, sample clock and counter carry on, and only the line settings change.
class SimulatedTarget {
  public:
    // Powered on with the host's end of the line open.
    explicit SimulatedTarget(LineSettings line, std::int64_t samplePeriodMicros = 1000);
    ~SimulatedTarget();
    SimulatedTarget(const SimulatedTarget&) = delete;
    SimulatedTarget& operator=(const SimulatedTarget&) = delete;

    // Runs the target up to `nowMicros` (microseconds since construction, never decreasing).
    void AdvanceTo(std::int64_t nowMicros);

    // Bytes from the host, arriving at the current time.
    void Receive(std::span<const std::uint8_t> bytes);

    // Bytes the host starts to send now: they cross the line one after another, after any still
    // crossing, and reach the firmware each at the end of its last bit. Returns the time in
    // microseconds (rounded up) at which the last of them has arrived. Lost on a closed line.
    std::int64_t SendFromHost(std::span<const std::uint8_t> bytes);

    // The host closes its end: bytes still crossing towards the target and bytes transmitted but
    // not taken are lost, and so is everything the target sends until the line opens again.
    void CloseLine();
    // The host opens its end with these settings (closing it first if open). Bytes count from the
    // first one that starts after this, so a byte caught half-way is lost, as on a real line.
    // Throws std::invalid_argument for settings no line has.
    void OpenLine(LineSettings line);

    // The host empties its queues: bytes still crossing towards the target and bytes
    // transmitted but not taken are dropped.
    void Purge();

    // Moves up to out.size() transmitted bytes into out and returns how many. Bytes the caller
    // does not take stay queued and hold the transmitter back (no frame is torn or dropped), as
    // a full receive queue on the PC side would.
    std::size_t TakeTransmitted(std::span<std::uint8_t> out);

    // Bytes transmitted and not yet taken.
    std::size_t PendingTransmitted() const;

    // Frames the firmware has started to send so far.
    std::uint64_t FramesSent() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tracelet::target
