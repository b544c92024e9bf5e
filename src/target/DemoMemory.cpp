/*
 * Computes the demo target's memory from the sample index, so a waveform address reads the same
 * word whenever the same sample is read. Only the counter and the two control-loop words hold
 * state. The sized read builds bytes and 32-bit values from 16-bit reads, low word first. Write
 * changes only the loop words, byte by byte, and StepLoop moves the response toward the setpoint.
 */
#include "DemoMemory.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace tracelet::target {

namespace {

double SinePhase(std::int64_t index) {
    // index % 1000 repeats the wave every 1000 samples; index 250 gives phase pi/2, so Sine reads
    // 20000.
    return 2.0 * std::numbers::pi * static_cast<double>(index % 1000) / 1000.0;
}

std::int16_t Sine(std::int64_t index) {
    return static_cast<std::int16_t>(std::lround(20000.0 * std::sin(SinePhase(index))));
}

std::int16_t Cosine(std::int64_t index) {
    return static_cast<std::int16_t>(std::lround(20000.0 * std::cos(SinePhase(index))));
}

// A triangle from -10 up to +10 and back over 10000 samples, as a firmware's float keeps it.
std::uint32_t SweepBits(std::int64_t index) {
    const auto step = static_cast<double>(index % 10000);
    // Step 0 gives -10, step 5000 gives 30 - 20 = +10, and step 7500 gives 0.
    const double value = step < 5000 ? -10.0 + 20.0 * step / 5000 : 30.0 - 20.0 * step / 5000;
    return std::bit_cast<std::uint32_t>(static_cast<float>(value));
}

// Passes 32767 at the second sample and wraps past 2^31 after about 43000 samples.
std::uint32_t PositionBits(std::int64_t index) {
    // The product is formed in 64 bits and only its low 32 bits are kept, so it wraps modulo 2^32.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(index) * 50000u);
}

std::uint16_t LowWord(std::uint32_t bits) {
    return static_cast<std::uint16_t>(bits & 0xFFFFu);
}

std::uint16_t HighWord(std::uint32_t bits) {
    return static_cast<std::uint16_t>(bits >> 16);
}

std::int16_t Square(std::int64_t index) {
    // Samples 0..199 of each 400 read +10000 and samples 200..399 read -10000.
    return index % 400 < 200 ? 10000 : -10000;
}

std::int16_t Sawtooth(std::int64_t index) {
    // 256 steps of 257 span the whole range: -32768 at step 0, 32767 at step 255.
    return static_cast<std::int16_t>(-32768 + (index % 256) * 257);
}

// A stateless generator (one SplitMix64 step of the index), so every run and every target shows
// the same noise at the same sample.
std::int16_t Noise(std::int64_t index) {
    std::uint64_t z = static_cast<std::uint64_t>(index) + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    // z % 10001 is 0..10000, so the result spans -5000..5000.
    return static_cast<std::int16_t>(static_cast<std::int64_t>(z % 10001) - 5000);
}

}  // namespace

std::uint16_t DemoMemory::Read(std::uint32_t address, std::int64_t sampleIndex) {
    switch (address) {
        case kSineAddress:
            return static_cast<std::uint16_t>(Sine(sampleIndex));
        case kSquareAddress:
            return static_cast<std::uint16_t>(Square(sampleIndex));
        case kSawtoothAddress:
            return static_cast<std::uint16_t>(Sawtooth(sampleIndex));
        case kNoiseAddress:
            return static_cast<std::uint16_t>(Noise(sampleIndex));
        case kCounterAddress:
            // Post-increment returns the old value, ignores the sample index, and wraps from 65535
            // to 0.
            return counter_++;
        case kCosineAddress:
            return static_cast<std::uint16_t>(Cosine(sampleIndex));
        case kSweepAddress:
            return LowWord(SweepBits(sampleIndex));
        // Little-endian: the float's high word sits 2 bytes above its low word.
        case kSweepAddress + 2:
            return HighWord(SweepBits(sampleIndex));
        case kPositionAddress:
            return LowWord(PositionBits(sampleIndex));
        case kPositionAddress + 2:
            return HighWord(PositionBits(sampleIndex));
        case kSetpointAddress:
        case kResponseAddress:
            // The setpoint maps to loop_[0]; the response is 2 bytes higher, giving (0x12 - 0x10)
            // / 2 = 1.
            return loop_[(address - kSetpointAddress) / 2];
        default:
            return 0;
    }
}

std::uint32_t DemoMemory::Read(std::uint32_t address, std::uint8_t size, std::int64_t sampleIndex) {
    if (size == 1) {
        // An odd address takes the upper byte of its aligned word, so kSineAddress + 1 reads the
        // sine's high byte.
        return (Read(address & ~1u, sampleIndex) >> (8 * (address & 1u))) & 0xFFu;
    }
    if (size == 2) {
        return Read(address, sampleIndex);
    }
    // Any size other than 1 or 2 is read as 4 bytes.
    return Read(address, sampleIndex) | (std::uint32_t{Read(address + 2, sampleIndex)} << 16);
}

void DemoMemory::Write(std::uint32_t address, std::uint8_t size, std::uint32_t value) {
    for (std::uint32_t i = 0; i < size; ++i, value >>= 8) {
        const std::uint32_t at = address + i;
        // Each byte is checked on its own, so a 4-byte write at the setpoint fills both loop
        // words.
        if (!IsWritable(at)) {
            continue;
        }
        std::uint16_t& word = loop_[(at - kSetpointAddress) / 2];
        const unsigned shift = 8 * (at & 1u);
        word = static_cast<std::uint16_t>((word & ~(0xFFu << shift)) | ((value & 0xFFu) << shift));
    }
}

void DemoMemory::StepLoop(std::int64_t calls) {
    const auto setpoint = static_cast<std::int16_t>(loop_[0]);
    for (std::int64_t i = 0; i < calls; ++i) {
        const auto response = static_cast<std::int16_t>(loop_[1]);
        // Integer division truncates, so the loop settles within 15 of the setpoint. With setpoint
        // 1000 and response 0, the step is 62; once the gap is 15, the step is 0.
        const int step = (setpoint - response) / 16;
        if (step == 0) {
            return;  // settled: every later call changes nothing
        }
        loop_[1] = static_cast<std::uint16_t>(response + step);
    }
}

}  // namespace tracelet::target
