#pragma once

#include "LinkProtocol.h"
#include "TargetFrames.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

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
// slides by one byte. The mode is read anew for every byte. While the link extension is in use,
// a candidate that fails its test but passes against the complement trailer and starts with the
// reply marker is a reply, held for TakeReply, and no failed test.
class FrameDecoder {
  public:
    void ResetDecoder() {
        fill_ = 0;
        reply_.reset();
    }

    std::optional<SampleValues> DecodeByte(std::uint8_t byte, LinkMode mode);

    void SetExtensionInUse(bool inUse) { extension_ = inUse; }
    // The last reply completed and not taken yet; taken once.
    std::optional<TargetReply> TakeReply() { return std::exchange(reply_, std::nullopt); }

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
    bool extension_ = false;
    std::optional<TargetReply> reply_;
};

}  // namespace tracelet
