// CSV reader over arbitrary bytes, through each kind of channel scaling (the first byte picks
// which): it must never crash or hang, and whatever it accepts must be four channels of equal
// length within a capture's capacity, with a note whenever rows were left out.
#include "files/CsvImport.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Unscaled words, and scalings whose values are fractions, past 32767, negative-gain and
// rounded to their shortest text.
const tracelet::ChannelScalings kScalingSets[] = {
    {},
    {tracelet::ChannelScaling{true, 15, 3.3, -1.65, {}},
     tracelet::ChannelScaling{false, 0, 1.0, 0.0, {}},
     tracelet::ChannelScaling{true, 8, -0.1, 20.0, {}},
     tracelet::ChannelScaling{true, 12, 1e-3, 1e3, {}}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const tracelet::ChannelScalings& scalings = kScalingSets[data[0] % std::size(kScalingSets)];
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const tracelet::CsvLoadResult loaded =
        tracelet::ReadCsvCapture(device, QStringLiteral("fuzz.csv"), scalings);
    if (!loaded.Contents) {
        if (loaded.Message.isEmpty()) {
            std::abort();  // a refusal always says why
        }
        return 0;
    }
    const std::size_t points = loaded.Contents->PointCount();
    if (points > static_cast<std::size_t>(tracelet::kCaptureMaxPoints)) {
        std::abort();
    }
    for (const tracelet::CaptureChannel& channel : loaded.Contents->Channels) {
        if (channel.Samples.size() != points) {
            std::abort();
        }
    }
    // A last line without its line end is never read as a row, and is always mentioned.
    const qsizetype lastEnd = bytes.lastIndexOf('\n');
    const bool cut = bytes.size() > lastEnd + 1 && bytes.indexOf('\n') >= 0 &&
                     !bytes.sliced(lastEnd + 1).trimmed().isEmpty();
    if (cut && !loaded.Message.contains(QStringLiteral("the last line is cut off"))) {
        std::abort();
    }
    return 0;
}
