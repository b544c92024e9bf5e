#pragma once

#include "acquisition/ChannelConfig.h"
#include "acquisition/LinkProtocol.h"
#include "serial/PortSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace tracelet::cli {

struct CaptureOptions {
    PortSettings Port;
    LinkMode Mode = LinkMode::Checksum;
    ChannelConfigs Channels;   // address and enable flag from --addr, titles CH1..CH4
    std::uint64_t Frames = 0;  // 0: run for Seconds instead
    double Seconds = 0;
    std::uint32_t ScreenWidth = 0;
    QString OutputPath;
};

struct ConvertOptions {
    QString InputPath;
    QString OutputPath;
};

struct InfoOptions {
    QString InputPath;
};

struct UsageError {
    QString Text;
};

using Command = std::variant<CaptureOptions, ConvertOptions, InfoOptions, UsageError>;

// Arguments without the program name.
Command ParseCommandLine(const QStringList& arguments);

QString UsageText();

}  // namespace tracelet::cli
