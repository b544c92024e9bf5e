/*
 * Reads and writes config.dat's fixed 140-byte layout plus an optional device-path tail.
 * LoadSettingsFile opens only what QFileInfo calls a file, reads at most kReadLimit bytes and
 * hands them, with the real size, to ParseSettingsFile. The parser refuses the bytes unless the
 * leading length field equals that size. EncodeSettingsFile lays the fields out in the order the
 * offsets read them, and drops any path that DecodeDevicePathTail would not take back, so what it
 * writes parses again.
 */
#include "SettingsFile.h"

#include "FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tracelet {

namespace {

// The 4-byte length comes first. Four 20-byte titles then end at 84, four 32-bit addresses at 100,
// four enable flags at 116 and the five port values at 136, leaving the link mode in the last four
// bytes up to 140.
constexpr qint64 kTitlesOffset = 4;
constexpr qint64 kAddressesOffset = 84;
constexpr qint64 kEnabledOffset = 100;
constexpr qint64 kPortOffset = 116;
constexpr qint64 kLinkModeOffset = 136;
constexpr qint64 kReadLimit = kSettingsFileSize + kSettingsMaxTailSize;

// A zero-terminated UTF-8 path with no other zero byte, or nothing.
std::optional<QString> DecodeDevicePathTail(QByteArrayView tail) {
    // A tail of just the zero byte passes and decodes to an empty path.
    if (tail.size() < 1 || tail.size() > kSettingsMaxTailSize || tail.back() != '\0') {
        return std::nullopt;
    }
    const QByteArrayView text = tail.chopped(1);
    if (text.contains('\0')) {
        return std::nullopt;
    }
    // Stateless, so a sequence cut off at the end counts as an error instead of waiting for more.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    // With ConvertInitialBom a leading byte-order mark stays in the path as a character instead of
    // being stripped.
    QString path = decoder.decode(text);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return path;
}

}  // namespace

std::optional<StoredSettings> ParseSettingsFile(QByteArrayView leadingBytes, qint64 fileSize) {
    // leadingBytes must hold the whole file, or its first kReadLimit bytes when it is longer, so
    // every offset below and the tail lie inside it; a short read therefore comes back as Invalid.
    if (fileSize < kSettingsFileSize || leadingBytes.size() < std::min(fileSize, kReadLimit) ||
        ReadU32(leadingBytes, 0) != static_cast<std::uint64_t>(fileSize)) {
        return std::nullopt;
    }

    StoredSettings settings;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const auto index = static_cast<qint64>(c);
        ChannelConfig& channel = settings.Channels[c];
        channel.Title = ReadTitleField(leadingBytes, kTitlesOffset + kTitleFieldSize * index);
        channel.Address = ReadU32(leadingBytes, kAddressesOffset + 4 * index);
        channel.Enabled = ReadI32(leadingBytes, kEnabledOffset + 4 * index);
    }
    PortSettings& port = settings.Port;
    port.PortNumber = ReadI32(leadingBytes, kPortOffset);
    port.BaudRate = ReadI32(leadingBytes, kPortOffset + 4);
    port.DataBits = ReadI32(leadingBytes, kPortOffset + 8);
    port.Parity = ReadI32(leadingBytes, kPortOffset + 12);
    port.StopBits = ReadI32(leadingBytes, kPortOffset + 16);
    settings.Mode = static_cast<LinkMode>(ReadI32(leadingBytes, kLinkModeOffset));

    // A file longer than kReadLimit can still have a matching length field, but its tail is not
    // looked at and DevicePath stays empty; a 153-byte file gives a 13-byte tail starting at byte
    // 140.
    if (fileSize > kSettingsFileSize && fileSize <= kReadLimit) {
        const QByteArrayView tail =
            leadingBytes.sliced(kSettingsFileSize, fileSize - kSettingsFileSize);
        port.DevicePath = DecodeDevicePathTail(tail).value_or(QString());
    }
    return settings;
}

SettingsLoadResult LoadSettingsFile(const QString& path) {
    // Only a regular file: opening a pipe or device could wait forever or never end.
    QFile file(path);
    // A file that exists but cannot be opened counts as Missing, not Invalid.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return {SettingsLoadOutcome::Missing, {}};
    }
    const qint64 fileSize = file.size();
    // Past the longest tail nothing is used, so a huge file costs no more than a small one.
    const QByteArray leadingBytes = file.read(std::min(fileSize, kReadLimit));
    std::optional<StoredSettings> settings = ParseSettingsFile(leadingBytes, fileSize);
    if (!settings) {
        return {SettingsLoadOutcome::Invalid, {}};
    }
    return {SettingsLoadOutcome::Loaded, std::move(*settings)};
}

QByteArray EncodeSettingsFile(const StoredSettings& settings) {
    QByteArray tail;
    if (!settings.Port.DevicePath.isEmpty()) {
        tail = settings.Port.DevicePath.toUtf8();
        tail.append('\0');
        // Round-trips the tail through the reader: a path with a zero character or over 4095 UTF-8
        // bytes would not come back, so it is not written.
        if (!DecodeDevicePathTail(tail)) {
            tail.clear();
        }
    }

    QByteArray bytes;
    bytes.reserve(kSettingsFileSize + tail.size());
    // The length counts the tail, e.g. 140 + 13 = 153 for a 12-byte path with its zero byte.
    AppendU32(bytes, static_cast<std::uint32_t>(kSettingsFileSize + tail.size()));
    for (const ChannelConfig& channel : settings.Channels) {
        AppendTitleField(bytes, channel.Title);
    }
    for (const ChannelConfig& channel : settings.Channels) {
        AppendU32(bytes, channel.Address);
    }
    for (const ChannelConfig& channel : settings.Channels) {
        AppendI32(bytes, channel.Enabled);
    }
    const PortSettings& port = settings.Port;
    for (std::int32_t value : {port.PortNumber, port.BaudRate, port.DataBits, port.Parity,
                               port.StopBits, static_cast<std::int32_t>(settings.Mode)}) {
        AppendI32(bytes, value);
    }
    bytes.append(tail);
    return bytes;
}

SaveResult SaveSettingsFile(const QString& path, const StoredSettings& settings) {
    return SaveAtomically(path, EncodeSettingsFile(settings));
}

}  // namespace tracelet
