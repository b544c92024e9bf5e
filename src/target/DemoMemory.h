#pragma once

#include <cstdint>

namespace tracelet::target {

// The memory that the simulated target watches. The waveforms advance one step per sample (the
// firmware's monitor period count); the counter advances on every read, so a gap on the PC side
// is a lost frame. Any other address reads 0.
class DemoMemory {
  public:
    static constexpr std::uint32_t kSineAddress = 0x20000000;      // amplitude 20000, 1000 samples
    static constexpr std::uint32_t kSquareAddress = 0x20000002;    // +10000 / -10000, 400 samples
    static constexpr std::uint32_t kSawtoothAddress = 0x20000004;  // -32768..32767, 256 samples
    static constexpr std::uint32_t kNoiseAddress = 0x20000006;     // -5000..5000
    static constexpr std::uint32_t kCounterAddress = 0x20000008;   // unsigned, +1 per read

    // The 16-bit content of `address` at sample `sampleIndex` (0 or more), as the bit pattern.
    std::uint16_t Read(std::uint32_t address, std::int64_t sampleIndex);

  private:
    std::uint16_t counter_ = 0;
};

}  // namespace tracelet::target
