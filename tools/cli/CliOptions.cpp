/*
 * Reads the tool's command line into a Command and dispatches it. ParseCommandLine picks a
 * subcommand from kSubcommands by the first argument and hands the rest to that entry's parser.
 * The parser reads options through its OptionRule table, checks the operands and returns options,
 * a help request or a usage error. RunCommand then finds the entry whose Options type the Command
 * holds and runs it. The capture parser also merges a workspace under the given options and turns
 * --addr text into channel addresses, unless --elf leaves names to be resolved when the run
 * begins.
 */
#include "CliOptions.h"

#include "ArgumentValues.h"
#include "Commands.h"
#include "LineRules.h"
#include "OptionRules.h"

#include "acquisition/ChannelAddress.h"
#include "acquisition/ChannelTrace.h"
#include "common/RecordingDialogs.h"
#include "files/NativePath.h"
#include "files/WorkspaceFile.h"
#include "measure/SamplePeriod.h"

#include <cmath>

namespace tracelet::cli {

namespace {

UsageError Fail(const QString& text) {
    return UsageError{text};
}

bool IsHelp(const QString& argument) {
    // Only these exact spellings match; "--HELP" or "-help" are not taken as help.
    return argument == u"--help" || argument == u"-h";
}

}  // namespace

// Addresses as typed into the address edits: 1 to 8 hex digits each, letters of either case.
std::optional<QString> ApplyAddresses(const QString& text, ChannelConfigs& channels) {
    // Splitting on commas keeps empty slots: "1000,,2000" is three parts with the second blank,
    // and a trailing comma adds one more.
    const QStringList parts = text.split(u',');
    // This is checked before any channel is touched, so five entries fail without changing the
    // configs.
    if (parts.size() > static_cast<qsizetype>(kChannelCount)) {
        return QStringLiteral("--addr takes at most four addresses");
    }
    // Every channel starts disabled, so channels beyond the last entry stay off: "1000" enables
    // only CH1.
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        channels[c].Enabled = 0;
    }
    for (qsizetype c = 0; c < parts.size(); ++c) {
        // Surrounding spaces are dropped and letters are uppercased, so " beef " and "BEEF" give
        // the same digits.
        const QString digits = parts[c].trimmed().toUpper();
        if (digits.isEmpty()) {
            continue;  // an empty slot leaves the channel disabled
        }
        // The channel number is the entry's 1-based position, so a 9-digit third entry reports
        // CH3.
        if (digits.size() > 8) {
            return QStringLiteral("CH%1: an address has at most 8 hex digits").arg(c + 1);
        }
        // A fresh recorder for each entry means a refusal carries only this entry's messages,
        // which are joined with spaces into one usage-error line.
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

const QString kPeriodError = QStringLiteral(
    "--period-us takes a number of microseconds from 0.001 (1 ns) to 3600000000 (1 hour)");

// Microseconds as typed -> seconds; from 1 ns to 1 hour only.
Refusal ApplyPeriod(const QByteArray& value, std::optional<double>& seconds) {
    bool ok = false;
    const double microseconds = Text(value).toDouble(&ok);
    // The typed microseconds are converted to seconds before the range check, so "250" is checked
    // and stored as 0.00025 s. Text that does not parse fails with the same message.
    if (!ok || !SamplePeriod::IsSensible(microseconds * 1e-6)) {
        return kPeriodError;
    }
    seconds = microseconds * 1e-6;
    return std::nullopt;
}

// What a capture's options say, and which of the required ones were given.
struct CaptureArguments {
    CaptureOptions options;
    bool havePort = false;
    // Set by --addr or by a workspace. Together with havePort and --out, it makes up the
    // required-options check in ParseCapture.
    bool haveAddresses = false;
    bool addressesTyped = false;  // by --addr, not only from the workspace
    // Stays empty unless --workspace was given; ParseCapture uses it to decide on the second,
    // workspace-seeded pass.
    QString workspacePath;
};

// Each rule is an option name, its usage fragment and a handler that either fills CaptureArguments
// or returns a refusal. The handlers only record values and leave the checks that span several
// options to ParseCapture.
const OptionRule<CaptureArguments> kCaptureRules[] = {
    // Read before every other option, wherever it stands, so that those win.
    {"--workspace", "[--workspace FILE.tracelet]",
     [](const QByteArray& value, CaptureArguments& a) -> Refusal {
         // The value is kept as a path only; StartFromWorkspace loads the file later.
         if (value.isEmpty()) {
             return QStringLiteral("--workspace needs a file name");
         }
         a.workspacePath = Text(value);
         return std::nullopt;
     }},
    kPortRule<CaptureArguments>,
    kLineSettingRule<CaptureArguments, kBaudOption>,
    kLineSettingRule<CaptureArguments, kDataBitsOption>,
    kLineSettingRule<CaptureArguments, kParityOption>,
    kLineSettingRule<CaptureArguments, kStopBitsOption>,
    kModeRule<CaptureArguments>,
    // Read into the channels once every option is known: with --elf, wherever it stands, the
    // entries may be variable names.
    {"--addr", "--addr HEX[,HEX[,HEX[,HEX]]]",
     [](const QByteArray& value, CaptureArguments& a) -> Refusal {
         // Kept as raw text: whether it holds hex or names is decided in ParseCapture, or by
         // ResolveChannelNames when --elf is given.
         a.options.AddressEntries = Text(value);
         a.haveAddresses = true;
         a.addressesTyped = true;
         return std::nullopt;
     }},
    {"--frames", "(--frames N | --seconds S)",
     [](const QByteArray& value, CaptureArguments& a) -> Refusal {
         const auto frames = ParseWhole(Text(value));
         // At least 1, because a Frames of 0 means "not given" in ParseCapture's frames-or-seconds
         // check.
         if (!frames || *frames < 1) {
             return QStringLiteral("bad --frames '%1'").arg(Text(value));
         }
         a.options.Frames = static_cast<std::uint64_t>(*frames);
         return std::nullopt;
     }},
    {"--seconds", "",  // shown with --frames
     [](const QByteArray& value, CaptureArguments& a) {
         return ApplySeconds(value, "--seconds", a.options.Seconds);
     }},
    {"--idle-timeout", "[--idle-timeout S]",
     [](const QByteArray& value, CaptureArguments& a) {
         return ApplySeconds(value, "--idle-timeout", a.options.IdleSeconds);
     }},
    {"--screen-width", "[--screen-width N]",
     [](const QByteArray& value, CaptureArguments& a) -> Refusal {
         const auto width = ParseWhole(Text(value));
         // Bounding the value to 0..UINT32_MAX makes the narrowing cast below exact; "-1" and
         // "4294967296" are refused.
         if (!width || *width < 0 || *width > UINT32_MAX) {
             return QStringLiteral("bad --screen-width '%1'").arg(Text(value));
         }
         a.options.ScreenWidth = static_cast<std::uint32_t>(*width);
         return std::nullopt;
     }},
    {"--period-us", "[--period-us N]",
     [](const QByteArray& value, CaptureArguments& a) {
         return ApplyPeriod(value, a.options.PeriodSeconds);
     }},
    {"--elf", "[--elf FW.elf]",
     [](const QByteArray& value, CaptureArguments& a) -> Refusal {
         // An empty value is refused here, since an empty ElfPath means "no --elf" in ParseCapture
         // and RunCaptureByName.
         if (value.isEmpty()) {
             return QStringLiteral("--elf needs a file name");
         }
         a.options.ElfPath = NativePathFromArgument(value);
         return std::nullopt;
     }},
    {"--out", "--out FILE.(dat|mdt|csv|mat)",
     [](const QByteArray& value, CaptureArguments& a) -> Refusal {
         a.options.OutputPath = NativePathFromArgument(value);
         return std::nullopt;
     }},
};

// Convert has one option; ParseConvert checks its operands.
const OptionRule<ConvertOptions> kConvertRules[] = {
    {"--period-us", "[--period-us N]",
     [](const QByteArray& value, ConvertOptions& options) {
         return ApplyPeriod(value, options.PeriodSeconds);
     }},
};
constexpr std::string_view kConvertOperands = "IN.(dat|csv) OUT.(csv|mdt|dat|mat)";

const OptionRule<SymbolsOptions> kSymbolsRules[] = {
    {"--filter", "[--filter TEXT]",
     [](const QByteArray& value, SymbolsOptions& options) -> Refusal {
         options.Filter = Text(value);
         return std::nullopt;
     }},
};
constexpr std::string_view kSymbolsOperands = "FW.elf";

constexpr std::string_view kInfoOperands = "IN.dat";  // and no option

// convert IN OUT [--period-us N]
Command ParseConvert(const QList<QByteArray>& args) {
    ConvertOptions options;
    QList<QByteArray> operands;
    // Read yields a Command only for help or a usage error; otherwise it fills the options and
    // operands, and parsing goes on.
    if (auto early = Read<ConvertOptions>(args, kConvertRules, options, operands)) {
        return *early;
    }
    if (operands.size() != 2) {
        return Fail(QStringLiteral("convert takes IN OUT [--period-us N]"));
    }
    options.InputPath = NativePathFromArgument(operands[0]);
    options.OutputPath = NativePathFromArgument(operands[1]);
    // The output's format comes from its extension alone; the input path is not checked here.
    const auto format = FileFormatOf(options.OutputPath);
    if (!format) {
        return Fail(QStringLiteral("the output must end in .dat, .mdt, .csv or .mat"));
    }
    options.Format = *format;
    return options;
}

// symbols FW.elf [--filter TEXT]
Command ParseSymbols(const QList<QByteArray>& args) {
    SymbolsOptions options;
    QList<QByteArray> operands;
    if (auto early = Read<SymbolsOptions>(args, kSymbolsRules, options, operands)) {
        return *early;
    }
    if (operands.size() != 1) {
        return Fail(QStringLiteral("symbols takes FW.elf [--filter TEXT]"));
    }
    options.ElfPath = NativePathFromArgument(operands[0]);
    return options;
}

// info IN
Command ParseInfo(const QList<QByteArray>& args) {
    InfoOptions options;
    QList<QByteArray> operands;
    if (auto early = Read<InfoOptions>(args, {}, options, operands)) {
        return *early;
    }
    if (operands.size() != 1) {
        return Fail(QStringLiteral("info takes IN.dat"));
    }
    options.InputPath = NativePathFromArgument(operands[0]);
    return options;
}

// The port, link mode, channels and scalings of the workspace, taken as if given as options.
std::optional<QString> StartFromWorkspace(CaptureArguments& arguments) {
    QString error;
    // On failure, the loader's own message becomes the usage error.
    const std::optional<Workspace> workspace = LoadWorkspace(arguments.workspacePath, error);
    if (!workspace) {
        return error;
    }
    arguments.options.Port = workspace->Setup.Port;
    arguments.options.Mode = workspace->Setup.Mode;
    arguments.options.Channels = workspace->Setup.Channels;
    arguments.options.Scalings = workspace->Measure.Scalings;
    arguments.havePort = true;
    // The workspace counts as giving both required values, but addressesTyped stays false. Its
    // channels are therefore used as saved and never go through ApplyAddresses.
    arguments.haveAddresses = true;
    return std::nullopt;
}

Command ParseCapture(const QList<QByteArray>& args) {
    CaptureArguments arguments;
    CaptureOptions& options = arguments.options;
    // These are the defaults for a capture without --workspace; with one, this first pass is
    // replaced by the seeded one and the defaults go unused.
    options.Channels = DefaultChannelConfigs();
    QList<QByteArray> operands;
    if (auto early = Read<CaptureArguments>(args, kCaptureRules, arguments, operands)) {
        return *early;
    }
    // The first pass only served to find --workspace wherever it stands. For example, "--addr 1000
    // --workspace w.tracelet" first sets the addresses, then the path. The second pass over the
    // workspace's values sets --addr's text again, now with addressesTyped true, so the typed
    // address wins.
    if (!arguments.workspacePath.isEmpty()) {
        // Read again over the workspace's values, so the options given win wherever they stand.
        CaptureArguments seeded;
        seeded.workspacePath = arguments.workspacePath;
        if (const auto error = StartFromWorkspace(seeded)) {
            return Fail(*error);
        }
        // options still refers to arguments.options, because assignment replaces the members in
        // place.
        arguments = seeded;
        operands.clear();
        // Operands were cleared so this pass does not add them twice. Its result is not looked at,
        // because the first pass over the same arguments already ended early on help or a usage
        // error.
        Read<CaptureArguments>(args, kCaptureRules, arguments, operands);
        if (!arguments.addressesTyped) {
            // --elf only reads the names of --addr; the workspace's addresses stand as they are.
            options.ElfPath.clear();
        }
    }
    if (!operands.isEmpty()) {
        return Fail(QStringLiteral("capture takes options only, not '%1'").arg(Text(operands[0])));
    }
    // havePort and haveAddresses come from their own options or from a workspace; the output path
    // has no other source.
    if (!arguments.havePort || !arguments.haveAddresses || options.OutputPath.empty()) {
        return Fail(QStringLiteral("capture needs --port, --addr and --out"));
    }
    // With --elf the entries may be names, resolved against the file before the run.
    if (options.ElfPath.empty() && arguments.addressesTyped) {
        // Without --elf, typed entries are checked here as hex addresses, so a bad one becomes a
        // usage error before anything is opened.
        if (const auto error = ApplyAddresses(options.AddressEntries, options.Channels)) {
            return Fail(*error);
        }
    }
    // Exactly one of the two must be given: setting neither or both is refused.
    if ((options.Frames > 0) == (options.Seconds > 0)) {
        return Fail(QStringLiteral("capture needs either --frames or --seconds"));
    }
    const auto format = FileFormatOf(options.OutputPath);
    if (!format) {
        return Fail(QStringLiteral("--out must end in .dat, .mdt, .csv or .mat"));
    }
    options.Format = *format;
    // A .csv output streams every frame to disk; the other formats hold what the ring holds.
    if (options.Format != FileFormat::Csv && options.Frames > ChannelTrace::kCapacity) {
        return Fail(QStringLiteral("--frames takes 1 to %1 for .dat and .mdt (.csv has no limit)")
                        .arg(ChannelTrace::kCapacity));
    }
    return options;
}

// Names of variables become addresses before anything else of the capture happens.
int RunCaptureByName(const CaptureOptions& capture, StderrDialogs& dialogs) {
    // A copy, because resolving names rewrites Channels while the parsed options are const.
    CaptureOptions options = capture;
    if (!options.ElfPath.empty()) {
        // Resolution comes first, so a name the file lacks ends with its status before RunCapture
        // does anything.
        if (const int status = ResolveChannelNames(options.ElfPath, options.AddressEntries,
                                                   options.Channels, dialogs);
            status != kExitOk) {
            return status;
        }
    }
    return RunCapture(options, dialogs);
}

// A subcommand of the tool: its name, its lines of the usage, the reading of the arguments that
// follow the name, and the run of what was read.
struct Subcommand {
    std::string_view name;
    QString (*usage)(std::string_view name);
    Command (*parse)(const QList<QByteArray>& arguments);
    // Entry sets this to a check that the Command holds this subcommand's Options alternative.
    bool (*owns)(const Command& command);  // whether the command is what `parse` reads
    int (*run)(const Command& command, StderrDialogs& dialogs);
};

// run is a template argument rather than a capture, so both lambdas stay captureless and convert
// to the plain function pointers that Subcommand stores.
template <typename Options, int (*run)(const Options&, StderrDialogs&)>
constexpr Subcommand Entry(std::string_view name, QString (*usage)(std::string_view),
                           Command (*parse)(const QList<QByteArray>&)) {
    return {name, usage, parse,
            [](const Command& command) { return std::holds_alternative<Options>(command); },
            [](const Command& command, StderrDialogs& dialogs) {
                return run(std::get<Options>(command), dialogs);
            }};
}

// In the order the usage shows them.
const Subcommand kSubcommands[] = {
    Entry<CaptureOptions, RunCaptureByName>(
        "capture",
        [](std::string_view name) { return UsageLines<CaptureArguments>(name, {}, kCaptureRules); },
        ParseCapture),
    Entry<ConvertOptions, RunConvert>(
        "convert",
        [](std::string_view name) {
            return UsageLines<ConvertOptions>(name, kConvertOperands, kConvertRules);
        },
        ParseConvert),
    Entry<InfoOptions, RunInfo>(
        "info",
        [](std::string_view name) { return UsageLines<InfoOptions>(name, kInfoOperands, {}); },
        ParseInfo),
    Entry<SymbolsOptions, RunSymbols>(
        "symbols",
        [](std::string_view name) {
            return UsageLines<SymbolsOptions>(name, kSymbolsOperands, kSymbolsRules);
        },
        ParseSymbols),
    Entry<TargetInfoOptions, RunTargetInfo>("target-info", TargetInfoUsage, ParseTargetInfo),
    Entry<WriteOptions, RunWrite>("write", WriteUsage, ParseWrite),
    Entry<RecordOptions, RunRecord>("record", RecordUsage, ParseRecord),
};

}  // namespace

QString UsageText() {
    QString text = QStringLiteral("usage:\n");
    // Each subcommand adds its own usage lines in table order, and the shared notes follow.
    for (const Subcommand& subcommand : kSubcommands) {
        text += subcommand.usage(subcommand.name);
    }
    return text +
           QStringLiteral(
               "  tracelet-cli --help\n"
               "Options stand before or after the file names; after -- every argument is a file\n"
               "name.\n"
               "PORT is COMn, a device path or DEMO (the built-in simulated target).\n"
               "--workspace takes the port, link mode, channels and scalings of a workspace the\n"
               "window saved; the options given win over it, before or after it.\n"
               "A .csv output is written while the frames arrive and keeps every one; .dat and "
               ".mdt hold\n"
               "the last 1500000. SIGINT, SIGTERM or SIGHUP ends a capture and writes what "
               "arrived; a\n"
               "second one aborts at once. --idle-timeout ends it when no byte came for S "
               "seconds.\n"
               "--period-us gives the target's sample period: .csv gets a time column, .mat t and "
               "period.\n"
               "With --elf, each --addr entry is a variable name from FW.elf or a HEX address; a "
               "name\n"
               "the file has wins over the same text read as hex (a variable called 'beef').\n"
               "symbols lists FW.elf's variables as tab-separated name, address, size, type and\n"
               "source; --filter keeps the names that contain TEXT in any letter case.\n"
               "target-info, write and record speak the link extension of the target's "
               "firmware.\n"
               "write sets the variable NAME (with --elf) or the address HEX to VALUE (decimal, "
               "or\n"
               "hex after 0x) in --size bytes (the variable's size, else 2) and prints the value "
               "read\n"
               "back. record has the target sample the --addr channels at every D-th call of its\n"
               "monitor routine, N times, started by the trigger (LEVEL a raw word, P samples "
               "before\n"
               "it) or at once, and writes the burst; --timeout (default 10) ends the wait.\n"
               "Exit status: 0 done (also when stopped by a signal), 1 the work failed (port, "
               "file,\n"
               "device lost, no data, no answer, a write refused or read back different, no "
               "whole\n"
               "burst in time), 2 usage error, 128+N a second signal N aborted it before "
               "the\n"
               "output was written (the previous file is kept). A full disk keeps a .csv "
               "capture's\n"
               "rows under a name of their own, given in the message.\n");
}

// Prefixes the message with the tool's name and appends the whole usage, for example
// "tracelet-cli: no command given" followed by "usage:" and its lines.
QString UsageErrorText(const QString& text) {
    return QStringLiteral("tracelet-cli: %1\n%2").arg(text, UsageText());
}

Command ParseCommandLine(const QList<QByteArray>& arguments) {
    if (arguments.isEmpty()) {
        return Fail(QStringLiteral("no command given"));
    }
    const QString command = QString::fromLocal8Bit(arguments.front());
    const QList<QByteArray> rest = arguments.mid(1);
    // Help is taken as the command itself or as the only argument after it. A --help among other
    // arguments, as in "capture --port X --help", is left to the subcommand's parser.
    if (IsHelp(command) || (rest.size() == 1 && IsHelp(QString::fromLocal8Bit(rest[0])))) {
        return HelpRequest{};
    }
    for (const Subcommand& subcommand : kSubcommands) {
        // The name must match exactly, and the first entry that does takes all remaining
        // arguments.
        if (command == QLatin1StringView(subcommand.name.data(),
                                         static_cast<qsizetype>(subcommand.name.size()))) {
            return subcommand.parse(rest);
        }
    }
    // Reached only when no entry has this name; a known subcommand's bad arguments come back from
    // its own parser instead.
    return Fail(QStringLiteral("unknown command or wrong arguments"));
}

int RunCommand(const Command& command, StderrDialogs& dialogs) {
    for (const Subcommand& subcommand : kSubcommands) {
        // Each Options type appears in one entry only, so at most one entry owns the command.
        if (subcommand.owns(command)) {
            return subcommand.run(command, dialogs);
        }
    }
    return kExitUsage;  // help and usage errors run nothing
}

}  // namespace tracelet::cli
