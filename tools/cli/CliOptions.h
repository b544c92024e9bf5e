#pragma once

#include "TargetOptions.h"

#include "files/FileFormats.h"

#include "acquisition/ChannelConfig.h"
#include "acquisition/LinkProtocol.h"
#include "measure/ChannelScaling.h"
#include "serial/PortSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <variant>

namespace tracelet::cli {

class StderrDialogs;

// File names are kept as the command line spelled them, byte for byte.
struct CaptureOptions {
    PortSettings Port;
    LinkMode Mode = LinkMode::Checksum;
    ChannelConfigs Channels;   // address and enable flag from --addr, titles CH1..CH4
    ChannelScalings Scalings;  // from --workspace, for the exports' engineering values
    std::uint64_t Frames = 0;  // 0: run for Seconds instead
    double Seconds = 0;
    double IdleSeconds = 0;  // 0: no limit on a silent line
    std::uint32_t ScreenWidth = 0;
    std::filesystem::path OutputPath;
    FileFormat Format = FileFormat::CaptureFile;
    std::optional<double> PeriodSeconds;  // --period-us: a time column and the period in exports
    // With --elf, Channels is filled only once the names in AddressEntries are resolved.
    std::filesystem::path ElfPath;
    QString AddressEntries;
};

struct ConvertOptions {
    std::filesystem::path InputPath;
    std::filesystem::path OutputPath;
    FileFormat Format = FileFormat::CaptureFile;
    std::optional<double> PeriodSeconds;
};

struct InfoOptions {
    std::filesystem::path InputPath;
};

struct SymbolsOptions {
    std::filesystem::path ElfPath;
    QString Filter;
};

struct HelpRequest {};

struct UsageError {
    QString Text;
};

using Command =
    std::variant<CaptureOptions, ConvertOptions, InfoOptions, SymbolsOptions, TargetInfoOptions,
                 WriteOptions, RecordOptions, HelpRequest, UsageError>;

// Arguments without the program name, as the bytes the system passed.
Command ParseCommandLine(const QList<QByteArray>& arguments);

// --addr's comma-separated hex addresses into the channels: address and enable flag; the text
// of the usage error if one is wrong.
std::optional<QString> ApplyAddresses(const QString& text, ChannelConfigs& channels);

QString UsageText();

// The commands of the link extension: their usage lines and the reading of their arguments.
QString TargetInfoUsage(std::string_view name);
Command ParseTargetInfo(const QList<QByteArray>& arguments);
QString WriteUsage(std::string_view name);
Command ParseWrite(const QList<QByteArray>& arguments);
QString RecordUsage(std::string_view name);
Command ParseRecord(const QList<QByteArray>& arguments);

// What a usage error prints: the tool's name, the text and the usage.
QString UsageErrorText(const QString& text);

// Runs a capture, conversion, listing or report that ParseCommandLine read; the exit status.
int RunCommand(const Command& command, StderrDialogs& dialogs);

}  // namespace tracelet::cli
