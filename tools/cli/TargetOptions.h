#pragma once

#include "files/FileFormats.h"

#include "acquisition/ChannelConfig.h"
#include "acquisition/LinkProtocol.h"
#include "acquisition/TargetFrames.h"
#include "serial/PortSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tracelet::cli {

// The commands that speak the link extension of the target's firmware.

struct TargetInfoOptions {
    PortSettings Port;
    LinkMode Mode = LinkMode::Checksum;
};

// NAME=VALUE or HEX=VALUE, as typed.
struct Assignment {
    QString Target;  // the variable's name or the hex address
    std::int64_t Value = 0;
};

struct WriteOptions {
    PortSettings Port;
    LinkMode Mode = LinkMode::Checksum;
    std::filesystem::path ElfPath;
    Assignment Write;
    std::optional<std::uint8_t> Size;  // from --size; else the variable's, else 2
};

struct RecordOptions {
    PortSettings Port;
    LinkMode Mode = LinkMode::Checksum;
    ChannelConfigs Channels;  // address and enable flag from --addr
    std::filesystem::path ElfPath;
    QString AddressEntries;
    RecordRequest Request;
    // Written once the recorder holds its pre-trigger samples: the step whose response the burst
    // shows (the variable's own size, else 2 bytes).
    std::optional<Assignment> Step;
    double TimeoutSeconds = 10;
    std::filesystem::path OutputPath;
    FileFormat Format = FileFormat::CaptureFile;
};

// Why a value does not fit in `size` bytes, read as signed or unsigned; nothing when it does.
std::optional<QString> ValueRangeError(std::int64_t value, std::uint8_t size);

}  // namespace tracelet::cli
