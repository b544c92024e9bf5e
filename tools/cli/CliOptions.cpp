#include "CliOptions.h"

#include "acquisition/ChannelAddress.h"
#include "acquisition/ChannelTrace.h"
#include "common/RecordingDialogs.h"
#include "common/StrToInt.h"
#include "files/NativePath.h"

#include <QRegularExpression>

#include <cmath>

namespace tracelet::cli {

namespace {

UsageError Fail(const QString& text) {
    return UsageError{text};
}

// The longest run a single-shot timer can time (its interval is a 32-bit count of ms).
constexpr double kMaxSeconds = 2'000'000;

bool IsHelp(const QString& argument) {
    return argument == u"--help" || argument == u"-h";
}

std::optional<double> ParseSeconds(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxSeconds) {
        return std::nullopt;
    }
    return seconds;
}

QString SecondsRangeError(const QString& option) {
    return QStringLiteral("%1 takes more than 0 and at most %2")
        .arg(option)
        .arg(kMaxSeconds, 0, 'f', 0);
}

std::optional<std::int64_t> ParseWhole(const QString& text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// COMn sets the port number; any other text names the device (or DEMO).
bool ApplyPort(const QString& text, PortSettings& port) {
    static const QRegularExpression comPattern(QStringLiteral("^COM([0-9]+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto match = comPattern.match(text);
    if (match.hasMatch()) {
        const auto number = TryStrToInt(match.captured(1).toStdString());
        if (!number || *number < 1) {
            return false;
        }
        port.PortNumber = *number;
        port.DevicePath.clear();
        return true;
    }
    if (text.isEmpty()) {
        return false;
    }
    port.DevicePath = text.compare(kDemoDevice, Qt::CaseInsensitive) == 0 ? kDemoDevice : text;
    return true;
}

// Whether the option names (every other argument) include `option`.
bool HasOption(const QList<QByteArray>& args, const char* option) {
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (args[i] == option) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Addresses as typed into the address edits: 1 to 8 hex digits each, letters of either case.
std::optional<QString> ApplyAddresses(const QString& text, ChannelConfigs& channels) {
    const QStringList parts = text.split(u',');
    if (parts.size() > static_cast<qsizetype>(kChannelCount)) {
        return QStringLiteral("--addr takes at most four addresses");
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        channels[c].Enabled = 0;
    }
    for (qsizetype c = 0; c < parts.size(); ++c) {
        const QString digits = parts[c].trimmed().toUpper();
        if (digits.isEmpty()) {
            continue;  // an empty slot leaves the channel disabled
        }
        if (digits.size() > 8) {
            return QStringLiteral("CH%1: an address has at most 8 hex digits").arg(c + 1);
        }
        RecordingDialogs messages;
        const auto channel = static_cast<std::size_t>(c);
        if (LeaveAddressEdit(channel, digits, channels, messages) != AddressEditOutcome::Accepted) {
            return messages.MessageTexts().join(u' ');
        }
        channels[channel].Enabled = 1;
    }
    return std::nullopt;
}

namespace {

const QString kPeriodError = QStringLiteral("--period-us takes a number of microseconds above 0");

// Microseconds as typed -> seconds; nothing for anything but a positive finite number.
std::optional<double> ParsePeriod(const QString& text) {
    bool ok = false;
    const double microseconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(microseconds) || microseconds <= 0) {
        return std::nullopt;
    }
    return microseconds * 1e-6;
}

// convert IN OUT [--period-us N]
Command ParseConvert(const QList<QByteArray>& args) {
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--period-us")) {
        return Fail(QStringLiteral("convert takes IN OUT [--period-us N]"));
    }
    ConvertOptions options;
    options.InputPath = NativePathFromArgument(args[0]);
    options.OutputPath = NativePathFromArgument(args[1]);
    const auto format = OutputFormatOf(options.OutputPath);
    if (!format) {
        return Fail(QStringLiteral("the output must end in .dat, .mdt, .csv or .mat"));
    }
    options.Format = *format;
    if (args.size() == 4) {
        options.PeriodSeconds = ParsePeriod(QString::fromLocal8Bit(args[3]));
        if (!options.PeriodSeconds) {
            return Fail(kPeriodError);
        }
    }
    return options;
}

// symbols FW.elf [--filter TEXT]
Command ParseSymbols(const QList<QByteArray>& args) {
    if (args.size() != 1 && !(args.size() == 3 && args[1] == "--filter")) {
        return Fail(QStringLiteral("symbols takes FW.elf [--filter TEXT]"));
    }
    SymbolsOptions options;
    options.ElfPath = NativePathFromArgument(args[0]);
    if (args.size() == 3) {
        options.Filter = QString::fromLocal8Bit(args[2]);
    }
    return options;
}

Command ParseCapture(const QList<QByteArray>& args) {
    CaptureOptions options;
    options.Channels = DefaultChannelConfigs();
    bool havePort = false;
    bool haveAddresses = false;
    // With --elf, --addr may name variables, resolved against the file before the run.
    const bool byName = HasOption(args, "--elf");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString name = QString::fromLocal8Bit(args[i]);
        if (IsHelp(name)) {
            return HelpRequest{};
        }
        if (i + 1 >= args.size()) {
            return Fail(QStringLiteral("%1 needs a value").arg(name));
        }
        const QByteArray& rawValue = args[++i];
        const QString value = QString::fromLocal8Bit(rawValue);
        if (name == u"--port") {
            if (!ApplyPort(value, options.Port)) {
                return Fail(QStringLiteral("bad port '%1'").arg(value));
            }
            havePort = true;
        } else if (name == u"--baud") {
            const auto baud = ParseWhole(value);
            if (!baud || *baud <= 0 || *baud > INT32_MAX) {
                return Fail(QStringLiteral("bad baud rate '%1'").arg(value));
            }
            options.Port.BaudRate = static_cast<std::int32_t>(*baud);
        } else if (name == u"--data-bits") {
            if (value != u"7" && value != u"8") {
                return Fail(QStringLiteral("--data-bits takes 7 or 8"));
            }
            options.Port.DataBits = value.toInt();
        } else if (name == u"--parity") {
            const QStringList names{QStringLiteral("none"), QStringLiteral("odd"),
                                    QStringLiteral("even")};
            if (!names.contains(value)) {
                return Fail(QStringLiteral("--parity takes none, odd or even"));
            }
            options.Port.Parity = static_cast<std::int32_t>(names.indexOf(value));
        } else if (name == u"--stop-bits") {
            const QStringList names{QStringLiteral("1"), QStringLiteral("1.5"),
                                    QStringLiteral("2")};
            if (!names.contains(value)) {
                return Fail(QStringLiteral("--stop-bits takes 1, 1.5 or 2"));
            }
            options.Port.StopBits = static_cast<std::int32_t>(names.indexOf(value));
        } else if (name == u"--mode") {
            if (value != u"sum" && value != u"crc16") {
                return Fail(QStringLiteral("--mode takes sum or crc16"));
            }
            options.Mode = value == u"sum" ? LinkMode::Checksum : LinkMode::Crc16;
        } else if (name == u"--addr") {
            if (byName) {
                options.AddressEntries = value;
            } else if (const auto error = ApplyAddresses(value, options.Channels)) {
                return Fail(*error);
            }
            haveAddresses = true;
        } else if (name == u"--elf") {
            if (rawValue.isEmpty()) {
                return Fail(QStringLiteral("--elf needs a file name"));
            }
            options.ElfPath = NativePathFromArgument(rawValue);
        } else if (name == u"--frames") {
            const auto frames = ParseWhole(value);
            if (!frames || *frames < 1) {
                return Fail(QStringLiteral("bad --frames '%1'").arg(value));
            }
            options.Frames = static_cast<std::uint64_t>(*frames);
        } else if (name == u"--seconds") {
            const auto seconds = ParseSeconds(value);
            if (!seconds) {
                return Fail(SecondsRangeError(name));
            }
            options.Seconds = *seconds;
        } else if (name == u"--idle-timeout") {
            const auto seconds = ParseSeconds(value);
            if (!seconds) {
                return Fail(SecondsRangeError(name));
            }
            options.IdleSeconds = *seconds;
        } else if (name == u"--screen-width") {
            const auto width = ParseWhole(value);
            if (!width || *width < 0 || *width > UINT32_MAX) {
                return Fail(QStringLiteral("bad --screen-width '%1'").arg(value));
            }
            options.ScreenWidth = static_cast<std::uint32_t>(*width);
        } else if (name == u"--period-us") {
            options.PeriodSeconds = ParsePeriod(value);
            if (!options.PeriodSeconds) {
                return Fail(kPeriodError);
            }
        } else if (name == u"--out") {
            options.OutputPath = NativePathFromArgument(rawValue);
        } else {
            return Fail(QStringLiteral("unknown option '%1'").arg(name));
        }
    }
    if (!havePort || !haveAddresses || options.OutputPath.empty()) {
        return Fail(QStringLiteral("capture needs --port, --addr and --out"));
    }
    if ((options.Frames > 0) == (options.Seconds > 0)) {
        return Fail(QStringLiteral("capture needs either --frames or --seconds"));
    }
    const auto format = OutputFormatOf(options.OutputPath);
    if (!format) {
        return Fail(QStringLiteral("--out must end in .dat, .mdt, .csv or .mat"));
    }
    options.Format = *format;
    // A .csv output streams every frame to disk; the other formats hold what the ring holds.
    if (options.Format != OutputFormat::Csv && options.Frames > ChannelTrace::kCapacity) {
        return Fail(QStringLiteral("--frames takes 1 to %1 for .dat and .mdt (.csv has no limit)")
                        .arg(ChannelTrace::kCapacity));
    }
    return options;
}

}  // namespace

QString UsageText() {
    return QStringLiteral(
        "usage:\n"
        "  tracelet-cli capture --port PORT [--baud N] [--data-bits 7|8]\n"
        "      [--parity none|odd|even] [--stop-bits 1|1.5|2] [--mode sum|crc16]\n"
        "      --addr HEX[,HEX[,HEX[,HEX]]] (--frames N | --seconds S)\n"
        "      [--idle-timeout S] [--screen-width N] [--period-us N]\n"
        "      [--elf FW.elf] --out FILE.(dat|mdt|csv|mat)\n"
        "  tracelet-cli convert IN.(dat|csv) OUT.(csv|mdt|dat|mat) [--period-us N]\n"
        "  tracelet-cli info IN.dat\n"
        "  tracelet-cli symbols FW.elf [--filter TEXT]\n"
        "  tracelet-cli --help\n"
        "PORT is COMn, a device path or DEMO (the built-in simulated target).\n"
        "A .csv output is written while the frames arrive and keeps every one; .dat and .mdt hold\n"
        "the last 1500000. SIGINT, SIGTERM or SIGHUP ends a capture and writes what arrived; a\n"
        "second one aborts at once. --idle-timeout ends it when no byte came for S seconds.\n"
        "--period-us gives the target's sample period: .csv gets a time column, .mat t and "
        "period.\n"
        "With --elf, each --addr entry is a variable name from FW.elf or a HEX address; a name\n"
        "the file has wins over the same text read as hex (a variable called 'beef').\n"
        "symbols lists FW.elf's variables as tab-separated name, address, size, type and\n"
        "source; --filter keeps the names that contain TEXT in any letter case.\n"
        "Exit status: 0 done (also when stopped by a signal), 1 the work failed (port, file,\n"
        "device lost, no data), 2 usage error, 128+N aborted by a second signal N.\n");
}

QString UsageErrorText(const QString& text) {
    return QStringLiteral("tracelet-cli: %1\n%2").arg(text, UsageText());
}

Command ParseCommandLine(const QList<QByteArray>& arguments) {
    if (arguments.isEmpty()) {
        return Fail(QStringLiteral("no command given"));
    }
    const QString command = QString::fromLocal8Bit(arguments.front());
    const QList<QByteArray> rest = arguments.mid(1);
    if (IsHelp(command) || (rest.size() == 1 && IsHelp(QString::fromLocal8Bit(rest[0])))) {
        return HelpRequest{};
    }
    if (command == u"capture") {
        return ParseCapture(rest);
    }
    if (command == u"convert") {
        return ParseConvert(rest);
    }
    if (command == u"symbols") {
        return ParseSymbols(rest);
    }
    if (command == u"info" && rest.size() == 1) {
        return InfoOptions{NativePathFromArgument(rest[0])};
    }
    return Fail(QStringLiteral("unknown command or wrong arguments"));
}

}  // namespace tracelet::cli
