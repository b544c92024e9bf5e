#include "acquisition/FrameDecoder.h"
#include "acquisition/LinkProtocol.h"

#include <cstdlib>

// Arbitrary line bytes; the first byte of each pair picks the mode for the second, so mode
// changes mid-stream are covered. Every yielded frame must have passed its test.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tracelet;
    FrameDecoder decoder;
    std::uint8_t window[10] = {};
    std::size_t seen = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const LinkMode mode = (data[i] & 0x80) ? LinkMode::Crc16 : LinkMode::Checksum;
        const std::size_t length = SampleFrameLength(mode);
        const auto frame = decoder.DecodeByte(data[i + 1], mode);
        if (frame) {
            // The frame is the `length` data bytes before this one.
            if (seen < length) {
                std::abort();
            }
            const bool passes = IsCrc16(mode) ? CRC_CHECK(window + 10 - length, 8) ==
                                                    (window[8 + 10 - length] | window[9] << 8)
                                              : Sum8(window + 1, 8) == window[9];
            if (!passes) {
                std::abort();
            }
        }
        for (int k = 0; k < 9; ++k) {
            window[k] = window[k + 1];
        }
        window[9] = data[i + 1];
        ++seen;
        if (decoder.FillPosition() > 10) {
            std::abort();
        }
    }
    return 0;
}
