// Capture file parser over arbitrary bytes: it must never crash, and whatever it accepts must
// describe the file exactly: four equal sample vectors of at most a trace's capacity whose size
// accounts for every byte.
#include "files/CaptureFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<tracelet::CaptureContents> contents = tracelet::ParseCaptureFile(bytes);
    if (!contents) {
        return 0;
    }
    const std::size_t pointCount = contents->PointCount();
    if (pointCount > static_cast<std::size_t>(tracelet::kCaptureMaxPoints) ||
        static_cast<std::size_t>(tracelet::kCaptureHeaderSize) + 8 * pointCount != size) {
        std::abort();
    }
    for (const tracelet::CaptureChannel& channel : contents->Channels) {
        if (channel.Samples.size() != pointCount || channel.Title.size() > 20) {
            std::abort();
        }
    }
    return 0;
}
