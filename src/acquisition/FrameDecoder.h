#pragma once

#include "LinkProtocol.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tracelet {

// How the decoder found the stream of a run: the bytes read up to the end of its first frame and
// the frame tests that failed before it. A target that was already sending when RUN came is
// joined mid-frame, so these failures are the join, not a fault of the line.
struct StreamJoin {
    std::uint64_t Bytes = 0;
    std::uint64_t FailedTests = 0;

    bool operator==(const StreamJoin&) const = default;
};

// Receive-side frame assembler. Frames carry no header: a candidate of 9 (Checksum) or 10
// (Crc16) bytes is tested only when the byte after it arrives; on a failed test the window
// slides by one byte. The mode is read anew for every byte.
class FrameDecoder {
  public:
    void ResetDecoder() { fill_ = 0; }

    std::optional<SampleValues> DecodeByte(std::uint8_t byte, LinkMode mode);

    std::uint8_t FillPosition() const { return fill_; }

    // Candidates that failed their test since construction: a measure of line noise or of a
    // mode mismatch.
    std::uint64_t FailedTests() const { return failedTests_; }

  private:
    static bool Passes(const std::uint8_t* candidate, LinkMode mode);
    void Empty();

    std::array<std::uint8_t, 16> buffer_{};
    std::uint8_t fill_ = 0;
    std::uint64_t failedTests_ = 0;
};

}  // namespace tracelet
