/*
 * Slides a window over the received bytes and tests the held candidate only when the next byte
 * arrives. A pass yields four little-endian 16-bit samples, and a reply is held for TakeReply.
 * Otherwise one byte is dropped and a failed test counted. In every case the new byte is appended
 * afterwards.
 */
#include "FrameDecoder.h"

#include <algorithm>
#include <cstring>

namespace tracelet {

bool FrameDecoder::Passes(const std::uint8_t* candidate, LinkMode mode) {
    if (IsCrc16(mode)) {
        // In CRC mode the trailer sits low byte first in bytes 8 and 9. In checksum mode, byte 8
        // must equal the 8-bit sum of the first eight bytes.
        const std::uint16_t received =
            static_cast<std::uint16_t>(candidate[8] | (candidate[9] << 8));
        return CRC_CHECK(candidate, 8) == received;
    }
    return Sum8(candidate, 8) == candidate[8];
}

void FrameDecoder::Empty() {
    fill_ = 0;
    buffer_.fill(0);
}

std::optional<SampleValues> FrameDecoder::DecodeByte(std::uint8_t byte, LinkMode mode) {
    const auto length = static_cast<std::uint8_t>(SampleFrameLength(mode));
    if (fill_ > length) {
        // The mode changed to the shorter frame while a longer candidate was held.
        Empty();
    }
    std::optional<SampleValues> result;
    if (fill_ == length) {
        if (Passes(buffer_.data(), mode)) {
            SampleValues samples{};
            for (std::size_t c = 0; c < kChannelCount; ++c) {
                samples[c] = static_cast<std::int16_t>(
                    static_cast<std::uint16_t>(buffer_[2 * c] | (buffer_[2 * c + 1] << 8)));
            }
            result = samples;
            Empty();
        } else if (extension_ && buffer_[0] == kReplyMarker &&
                   PassesComplement(buffer_.data(), 8, mode)) {
            TargetReply reply;
            std::copy_n(buffer_.begin(), reply.Bytes.size(), reply.Bytes.begin());
            reply_ = reply;
            Empty();
        } else {
            ++failedTests_;
            // Dropping only the first byte keeps the rest as the start of the next candidate, so a
            // frame beginning at any offset is still found after a join mid-frame.
            std::memmove(buffer_.data(), buffer_.data() + 1, length - 1u);
            fill_ = static_cast<std::uint8_t>(length - 1);
        }
    }
    buffer_[fill_] = byte;
    ++fill_;
    return result;
}

}  // namespace tracelet
