#pragma once

#include <array>
#include <cstdint>

namespace tracelet::target {

// The memory that the simulated target watches. The waveforms advance one step per sample (the
// firmware's monitor period count); the counter advances on every read, so a gap on the PC side
// is a lost frame. The control loop's setpoint and response are the only variables a write
// reaches; the response follows the setpoint at every monitor call (StepLoop) as
// response += (setpoint - response) / 16. The 32-bit sweep and position are little-endian: the
// low word at the variable's address, the high word 2 bytes above. Any other address reads 0.
class DemoMemory {
  public:
    static constexpr std::uint32_t kSineAddress = 0x20000000;      // amplitude 20000, 1000 samples
    static constexpr std::uint32_t kSquareAddress = 0x20000002;    // +10000 / -10000, 400 samples
    static constexpr std::uint32_t kSawtoothAddress = 0x20000004;  // -32768..32767, 256 samples
    static constexpr std::uint32_t kNoiseAddress = 0x20000006;     // -5000..5000
    static constexpr std::uint32_t kCounterAddress = 0x20000008;   // unsigned, +1 per read
    static constexpr std::uint32_t kCosineAddress = 0x2000000A;    // the sine, 90 degrees ahead
    static constexpr std::uint32_t kSweepAddress = 0x2000000C;     // float32, -10..+10..-10, 10000
    static constexpr std::uint32_t kPositionAddress = 0x20000018;  // int32, +50000 per sample
    static constexpr std::uint32_t kSetpointAddress = 0x20000010;  // int16, 0 at power-on
    static constexpr std::uint32_t kResponseAddress = 0x20000012;  // int16, follows the setpoint

    // The 16-bit content of `address` at sample `sampleIndex` (0 or more), as the bit pattern.
    std::uint16_t Read(std::uint32_t address, std::int64_t sampleIndex);
    // 1, 2 or 4 bytes at an aligned address, little-endian, made of the 16-bit contents.
    std::uint32_t Read(std::uint32_t address, std::uint8_t size, std::int64_t sampleIndex);

    static bool IsWritable(std::uint32_t address) {
        return address >= kSetpointAddress && address < kResponseAddress + 2;
    }
    // Writes the low `size` bytes of `value` at `address`, as far as they are writable.
    void Write(std::uint32_t address, std::uint8_t size, std::uint32_t value);

    // Runs the control loop for `calls` monitor calls.
    void StepLoop(std::int64_t calls);

  private:
    std::uint16_t counter_ = 0;
    std::array<std::uint16_t, 2> loop_{};  // setpoint, response
};

}  // namespace tracelet::target
