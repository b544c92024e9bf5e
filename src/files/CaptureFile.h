#pragma once

#include "AtomicSave.h"

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tracelet {

// Layout of a capture file: a 32-bit length, then per channel a 20-byte title, the address, the
// enable flag, the point count n and n signed 16-bit values; 132 + 8 * n bytes in all.
inline constexpr qint64 kCaptureHeaderSize = 132;
inline constexpr qint64 kCaptureBlockHeaderSize = 32;
// A trace never holds more, so neither does a file; larger counts are refused as invalid.
inline constexpr qint64 kCaptureMaxPoints = ChannelTrace::kCapacity;
inline constexpr qint64 kCaptureMaxFileSize = kCaptureHeaderSize + 8 * kCaptureMaxPoints;

struct CaptureChannel {
    QString Title;
    std::uint32_t Address = 0;
    std::int32_t Enabled = 0;  // as stored: 0 off, anything else on
    std::vector<std::int16_t> Samples;

    bool operator==(const CaptureChannel&) const = default;
};

// Everything a capture file holds, read and checked whole before anything is applied. The four
// sample vectors have the same length.
struct CaptureContents {
    std::array<CaptureChannel, kChannelCount> Channels;

    std::size_t PointCount() const { return Channels[0].Samples.size(); }
    bool operator==(const CaptureContents&) const = default;
};

enum class CaptureLoadOutcome {
    Ok,
    Invalid,     // cannot be opened, or not a well-formed capture
    ReadFailed,  // an I/O error after the length field was checked
};

struct CaptureLoadResult {
    CaptureLoadOutcome Outcome = CaptureLoadOutcome::Invalid;
    CaptureContents Contents;  // filled only when Outcome is Ok
};

// The whole file's bytes -> its contents, or nothing when the bytes are not a well-formed capture:
// length field equal to the size, four equal counts of at most kCaptureMaxPoints and
// 132 + 8 * n equal to the size.
std::optional<CaptureContents> ParseCaptureFile(QByteArrayView bytes);

// Reads and checks the whole file; changes nothing of the program's state.
CaptureLoadResult LoadCaptureFile(const std::filesystem::path& path);

// The message for a failed load ("Invalid file" or "Can't perform file openning"), shown with
// the title kFileErrorTitle and the buttons OK and Cancel; empty for Ok.
QString CaptureLoadErrorText(CaptureLoadOutcome outcome);

// The traces' points (n from channel 0, oldest first) with the channels' titles, addresses and
// enable flags, in the file layout.
QByteArray EncodeCaptureFile(const ChannelTraces& traces, const ChannelConfigs& configs);

SaveResult SaveCaptureFile(const QString& path, const ChannelTraces& traces,
                           const ChannelConfigs& configs);

}  // namespace tracelet
