#pragma once

#include "OptionRules.h"

#include "acquisition/LinkProtocol.h"
#include "serial/PortOptions.h"
#include "serial/PortSettings.h"

#include <QString>

namespace tracelet::cli {

// The options that open the line, shared by every command that talks to a target. `Arguments`
// holds `options.Port`, `options.Mode` and `havePort`.

// COMn sets the port number; any other text names the device (or DEMO). False for a bad text.
bool ApplyPort(const QString& text, PortSettings& port);

template <typename Arguments>
constexpr OptionRule<Arguments> kPortRule{
    "--port", "--port PORT", [](const QByteArray& value, Arguments& a) -> std::optional<QString> {
        const QString text = QString::fromLocal8Bit(value);
        if (!ApplyPort(text, a.options.Port)) {
            return QStringLiteral("bad port '%1'").arg(text);
        }
        a.havePort = true;
        return std::nullopt;
    }};

// A line setting, read as tracelet-target reads it.
template <typename Arguments, const PortOption& option>
constexpr OptionRule<Arguments> kLineSettingRule{
    option.name, option.usage, [](const QByteArray& value, Arguments& a) -> std::optional<QString> {
        if (auto error = ApplyPortOption(option, std::string_view(value.constData(), value.size()),
                                         a.options.Port)) {
            return QString::fromLocal8Bit(error->data(), static_cast<qsizetype>(error->size()));
        }
        return std::nullopt;
    }};

template <typename Arguments>
constexpr OptionRule<Arguments> kModeRule{
    "--mode", "[--mode sum|crc16]",
    [](const QByteArray& value, Arguments& a) -> std::optional<QString> {
        if (value != "sum" && value != "crc16") {
            return QStringLiteral("--mode takes sum or crc16");
        }
        a.options.Mode = value == "sum" ? LinkMode::Checksum : LinkMode::Crc16;
        return std::nullopt;
    }};

}  // namespace tracelet::cli
