#pragma once

#include "AtomicSave.h"

#include "acquisition/ChannelConfig.h"
#include "acquisition/LinkProtocol.h"
#include "serial/PortSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tracelet {

// config.dat: a 32-bit length, four 20-byte titles, four addresses, four enable flags, the five
// port settings and the link mode (140 bytes); a non-empty DevicePath follows as zero-terminated
// UTF-8 and the length counts it. Readers that know only 140 bytes ignore that tail.
inline constexpr qint64 kSettingsFileSize = 140;
inline constexpr qint64 kSettingsMaxTailSize = 4096;  // the path's bytes and its zero byte

struct StoredSettings {
    ChannelConfigs Channels = DefaultChannelConfigs();
    PortSettings Port;
    LinkMode Mode = LinkMode::Checksum;

    bool operator==(const StoredSettings&) const = default;
};

enum class SettingsLoadOutcome {
    Missing,  // no regular file, or it cannot be opened: the built-in values apply, silently
    Invalid,  // wrong length field, under 140 bytes or unreadable: "File Open Error", nothing used
    Loaded,
};

struct SettingsLoadResult {
    SettingsLoadOutcome Outcome = SettingsLoadOutcome::Missing;
    StoredSettings Settings;  // the file's values when Loaded, else the built-in values
};

// The file's first bytes (all of them, or at least 140 + kSettingsMaxTailSize) and its size ->
// the stored values, or nothing when the length field is not the size or the file is shorter
// than 140 bytes. Enable flags and link mode come back as stored (5 stays 5, 7 stays 7). The
// tail is taken only when it is valid UTF-8 of at most kSettingsMaxTailSize bytes ending in its
// one zero byte.
std::optional<StoredSettings> ParseSettingsFile(QByteArrayView leadingBytes, qint64 fileSize);

SettingsLoadResult LoadSettingsFile(const QString& path);

// The values as held, length 140 plus the DevicePath tail when there is one. A path that no
// reader would take back (a zero character, or too long) is left out.
QByteArray EncodeSettingsFile(const StoredSettings& settings);

SaveResult SaveSettingsFile(const QString& path, const StoredSettings& settings);

}  // namespace tracelet
