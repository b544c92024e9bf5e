/*
 * Reads and writes capture files. LoadCaptureFile bounds the size and reads the whole file.
 * ParseCaptureFile then checks the length field, the counts and the total size before it builds
 * anything. EncodeCaptureFile writes the same layout back, SaveCaptureFile stores it through
 * SaveAtomically, and CaptureLoadErrorText maps a load outcome to its message.
 */
#include "CaptureFile.h"

#include "FileBytes.h"
#include "FileMessages.h"
#include "RegularFile.h"

#include <QFile>

namespace tracelet {

namespace {

constexpr qint64 kLengthFieldSize = 4;

// Each block is 32 header bytes plus 2n sample bytes, after the 4-byte length: with n = 10,
// channel 1 starts at 4 + 1 * 52 = 56.
qint64 BlockOffset(std::size_t channel, qint64 pointCount) {
    return kLengthFieldSize +
           static_cast<qint64>(channel) * (kCaptureBlockHeaderSize + 2 * pointCount);
}

}  // namespace

std::optional<CaptureContents> ParseCaptureFile(QByteArrayView bytes) {
    const qint64 size = bytes.size();
    if (size < kCaptureHeaderSize || ReadU32(bytes, 0) != static_cast<std::uint64_t>(size)) {
        return std::nullopt;
    }
    // All sizes in 64 bits, so no count can wrap an offset back into the file.
    const qint64 pointCount = ReadU32(bytes, kLengthFieldSize + 28);
    // Once the size equals 132 + 8n, every block and every sample read below lies inside the
    // bytes: 10 points need 4 + 4 * (32 + 20) = 212 bytes.
    if (pointCount > kCaptureMaxPoints || kCaptureHeaderSize + 8 * pointCount != size) {
        return std::nullopt;
    }
    // Channel 0's count was read above; the other three counts must match it.
    for (std::size_t c = 1; c < kChannelCount; ++c) {
        if (ReadU32(bytes, BlockOffset(c, pointCount) + 28) != pointCount) {
            return std::nullopt;
        }
    }

    CaptureContents contents;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const qint64 block = BlockOffset(c, pointCount);
        CaptureChannel& channel = contents.Channels[c];
        channel.Title = ReadTitleField(bytes, block);
        // Within a block, the title is at 0, the address at 20, the enable flag at 24, the count
        // at 28 and the samples from 32.
        channel.Address = ReadU32(bytes, block + 20);
        channel.Enabled = ReadI32(bytes, block + 24);
        channel.Samples.resize(static_cast<std::size_t>(pointCount));
        const qint64 points = block + kCaptureBlockHeaderSize;
        for (qint64 i = 0; i < pointCount; ++i) {
            channel.Samples[static_cast<std::size_t>(i)] = ReadI16(bytes, points + 2 * i);
        }
    }
    return contents;
}

CaptureLoadResult LoadCaptureFile(const std::filesystem::path& path) {
    // By its native name, so a name that is not valid text opens too.
    QFile file;
    if (!OpenRegularFileForReading(path, file)) {
        return {CaptureLoadOutcome::Invalid, {}};
    }
    const qint64 size = file.size();
    // Nothing longer can be a capture, so the read below is bounded.
    if (size < kLengthFieldSize || size > kCaptureMaxFileSize) {
        return {CaptureLoadOutcome::Invalid, {}};
    }
    // read can return fewer bytes than the size when an I/O error occurs.
    const QByteArray bytes = file.read(size);
    if (bytes.size() < kLengthFieldSize) {
        return {CaptureLoadOutcome::ReadFailed, {}};
    }
    // A file whose length field disagrees with its size is reported as invalid even when the read
    // came up short, since the first four bytes are already in hand.
    if (ReadU32(bytes, 0) != static_cast<std::uint64_t>(size)) {
        return {CaptureLoadOutcome::Invalid, {}};
    }
    if (bytes.size() != size) {
        return {CaptureLoadOutcome::ReadFailed, {}};
    }
    std::optional<CaptureContents> contents = ParseCaptureFile(bytes);
    if (!contents) {
        return {CaptureLoadOutcome::Invalid, {}};
    }
    return {CaptureLoadOutcome::Ok, std::move(*contents)};
}

QString CaptureLoadErrorText(CaptureLoadOutcome outcome) {
    switch (outcome) {
        case CaptureLoadOutcome::Ok:
            return {};
        case CaptureLoadOutcome::Invalid:
            return kInvalidFileText;
        case CaptureLoadOutcome::ReadFailed:
            return kCantReadFileText;
    }
    // Reached only for a value outside the enumerators.
    return kInvalidFileText;
}

QByteArray EncodeCaptureFile(const ChannelTraces& traces, const ChannelConfigs& configs) {
    const std::int32_t pointCount = traces.GetCount();
    QByteArray bytes;
    bytes.reserve(kCaptureHeaderSize + 8 * static_cast<qint64>(pointCount));
    // The length field holds the whole file size: 10 points give 132 + 80 = 212.
    AppendU32(bytes, static_cast<std::uint32_t>(kCaptureHeaderSize + 8 * qint64{pointCount}));
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        AppendTitleField(bytes, configs[c].Title);
        AppendU32(bytes, configs[c].Address);
        AppendI32(bytes, configs[c].Enabled);
        AppendU32(bytes, static_cast<std::uint32_t>(pointCount));
        for (std::int32_t i = 0; i < pointCount; ++i) {
            AppendI16(bytes, traces[c].Sample(i));
        }
    }
    return bytes;
}

SaveResult SaveCaptureFile(const QString& path, const ChannelTraces& traces,
                           const ChannelConfigs& configs) {
    return SaveAtomically(path, EncodeCaptureFile(traces, configs));
}

}  // namespace tracelet
