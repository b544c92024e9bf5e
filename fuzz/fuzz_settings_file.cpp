// Settings file parser over arbitrary bytes: it must never crash, and whatever it accepts must
// write back as a file that parses to the same port, link mode and channel numbers.
#include "files/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<tracelet::StoredSettings> settings =
        tracelet::ParseSettingsFile(bytes, static_cast<qint64>(size));
    if (!settings) {
        return 0;
    }
    const QByteArray written = tracelet::EncodeSettingsFile(*settings);
    const std::optional<tracelet::StoredSettings> reread =
        tracelet::ParseSettingsFile(written, written.size());
    if (!reread || reread->Port != settings->Port || reread->Mode != settings->Mode) {
        std::abort();
    }
    for (std::size_t c = 0; c < tracelet::kChannelCount; ++c) {
        const tracelet::ChannelConfig& before = settings->Channels[c];
        const tracelet::ChannelConfig& after = reread->Channels[c];
        // A 20-character title (no terminator in its field) is cut to 19 when written.
        if (after.Address != before.Address || after.Enabled != before.Enabled ||
            after.Title != before.Title.left(19)) {
            std::abort();
        }
    }
    return 0;
}
