/*
 * Turns the raw argument bytes of the target-info, write and record commands into their option
 * structs or a usage error. Each command has a table of OptionRule entries that Read applies to
 * the options, filling a per-command arguments struct. The Parse functions then check operands,
 * required options and rules that span several options, in a fixed order. Shared parsers for
 * ranged numbers, typed values, assignments and the trigger keep the error texts uniform.
 */
#include "TargetOptions.h"

#include "ArgumentValues.h"
#include "CliOptions.h"
#include "LineRules.h"

#include "files/NativePath.h"

#include <QRegularExpression>

#include <variant>

namespace tracelet::cli {

// The range runs from the signed low bound to the unsigned high bound of a size-byte word, so
// either reading passes. For size 2, bits is 16, giving -32768 to 65535: 40000 and -1 pass, 70000
// is refused.
std::optional<QString> ValueRangeError(std::int64_t value, std::uint8_t size) {
    const std::int64_t bits = 8 * size;
    const std::int64_t lowest = -(std::int64_t{1} << (bits - 1));
    const std::int64_t highest = (std::int64_t{1} << bits) - 1;
    if (value < lowest || value > highest) {
        return QStringLiteral("the value %1 does not fit in %2 bytes (%3 to %4)")
            .arg(value)
            .arg(size)
            .arg(lowest)
            .arg(highest);
    }
    return std::nullopt;
}

namespace {

// A whole number in a range, for an option that takes one.
Refusal ApplyRange(const QByteArray& value, const char* option, std::int64_t lowest,
                   std::int64_t highest, std::int64_t& into) {
    // An unparsable value and an out-of-range one get the same message, and into is left unchanged
    // on refusal.
    const auto parsed = ParseWhole(Text(value));
    if (!parsed || *parsed < lowest || *parsed > highest) {
        return QStringLiteral("%1 takes %2 to %3")
            .arg(QLatin1StringView(option))
            .arg(lowest)
            .arg(highest);
    }
    into = *parsed;
    return std::nullopt;
}

// Reads into a 64-bit value first, so the narrowing cast only sees values that passed the range
// check.
template <typename Field>
Refusal ApplyField(const QByteArray& value, const char* option, std::int64_t lowest,
                   std::int64_t highest, Field& field) {
    std::int64_t read = 0;
    if (auto refused = ApplyRange(value, option, lowest, highest, read)) {
        return refused;
    }
    field = static_cast<Field>(read);
    return std::nullopt;
}

// An empty --elf is refused, since the Parse functions read an empty ElfPath as no --elf given.
Refusal ApplyElf(const QByteArray& value, std::filesystem::path& path) {
    if (value.isEmpty()) {
        return QStringLiteral("--elf needs a file name");
    }
    path = NativePathFromArgument(value);
    return std::nullopt;
}

// A value as typed: decimal with an optional sign, or hex after 0x.
std::optional<std::int64_t> ParseValue(const QString& text) {
    // Ten decimal or eight hex digits bound the text. The sign is captured apart, so the magnitude
    // is parsed unsigned and negated afterwards.
    static const QRegularExpression pattern(
        QStringLiteral("^(-?)(0[xX][0-9A-Fa-f]{1,8}|[0-9]{1,10})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString digits = match.captured(2);
    bool ok = false;
    // Hex is recognised by the x at index 1, which the pattern only allows after a leading 0.
    // '0x1F' is read from '1F' in base 16, and '-0x10' yields -16.
    const qlonglong magnitude = digits.size() > 2 && digits[1].toLower() == u'x'
                                    ? digits.mid(2).toLongLong(&ok, 16)
                                    : digits.toLongLong(&ok, 10);
    // Ten decimal digits can exceed 32 bits, so 4294967295 passes and 4294967296 is refused. With
    // the sign applied, values run from -4294967295 to 4294967295.
    if (!ok || magnitude > 0xFFFFFFFFll) {
        return std::nullopt;
    }
    return match.captured(1).isEmpty() ? magnitude : -magnitude;
}

bool IsHexAddress(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    return pattern.match(text).hasMatch();
}

struct TargetInfoArguments {
    TargetInfoOptions options;
    bool havePort = false;
};

const OptionRule<TargetInfoArguments> kTargetInfoRules[] = {
    kPortRule<TargetInfoArguments>,
    kLineSettingRule<TargetInfoArguments, kBaudOption>,
    kLineSettingRule<TargetInfoArguments, kDataBitsOption>,
    kLineSettingRule<TargetInfoArguments, kParityOption>,
    kLineSettingRule<TargetInfoArguments, kStopBitsOption>,
    kModeRule<TargetInfoArguments>,
};

struct WriteArguments {
    WriteOptions options;
    bool havePort = false;
};

const OptionRule<WriteArguments> kWriteRules[] = {
    kPortRule<WriteArguments>,
    kLineSettingRule<WriteArguments, kBaudOption>,
    kLineSettingRule<WriteArguments, kDataBitsOption>,
    kLineSettingRule<WriteArguments, kParityOption>,
    kLineSettingRule<WriteArguments, kStopBitsOption>,
    kModeRule<WriteArguments>,
    {"--elf", "[--elf FW.elf]",
     [](const QByteArray& value, WriteArguments& a) { return ApplyElf(value, a.options.ElfPath); }},
    {"--size", "[--size 1|2|4]",
     [](const QByteArray& value, WriteArguments& a) -> Refusal {
         // Only the exact texts 1, 2 and 4 pass, so ' 2' or '02' is refused and toInt below cannot
         // fail.
         if (value != "1" && value != "2" && value != "4") {
             return QStringLiteral("--size takes 1, 2 or 4");
         }
         a.options.Size = static_cast<std::uint8_t>(value.toInt());
         return std::nullopt;
     }},
};
constexpr std::string_view kWriteOperands = "NAME|HEX=VALUE";

// NAME=VALUE or HEX=VALUE, VALUE a whole number; `what` names the command or option.
std::variant<Assignment, QString> ParseAssignment(const QByteArray& argument, const char* what) {
    const QString text = Text(argument);
    const qsizetype equals = text.indexOf(u'=');
    // Splits at the first '=', trimming both sides: 'speed = 0x20' gives target 'speed' and value
    // 32.
    Assignment assignment{text.left(equals).trimmed(), 0};
    const auto value = ParseValue(text.mid(equals + 1).trimmed());
    // A missing '=', an empty name or an unreadable value all give one message naming `what`, so
    // the command and the --write option report alike.
    if (equals < 0 || assignment.Target.isEmpty() || !value) {
        return QStringLiteral(
                   "%1 takes NAME=VALUE or HEX=VALUE, VALUE a whole number (decimal, or hex after "
                   "0x)")
            .arg(QLatin1String(what));
    }
    assignment.Value = *value;
    return assignment;
}

// A name needs the ELF file that gives its address.
std::optional<QString> NamedWithoutElf(const Assignment& assignment,
                                       const std::filesystem::path& elf) {
    // Without --elf only 1 to 8 hex digits are accepted, so '2000' is taken and 'speed' refused.
    // With --elf any target passes.
    if (elf.empty() && !IsHexAddress(assignment.Target)) {
        return QStringLiteral(
                   "'%1' is no address of 1 to 8 hex digits; --elf lets a variable's name "
                   "stand for it")
            .arg(assignment.Target);
    }
    return std::nullopt;
}

struct RecordArguments {
    RecordOptions options;
    bool havePort = false;
    bool haveSamples = false;
};

// CHn:rising|falling|either:LEVEL, the level a raw word; above 32767 it compares as unsigned.
Refusal ApplyTrigger(const QByteArray& value, RecordRequest& request) {
    // The match ignores case, so 'ch1:Rising:100' is accepted. At most five digits keep toInt in
    // range before the numeric check.
    static const QRegularExpression pattern(
        QStringLiteral("^CH([1-4]):(rising|falling|either):(-?[0-9]{1,5})$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(Text(value));
    // Reading the level only on a match lets one check cover both a malformed text and a level
    // such as 99999.
    const int level = match.hasMatch() ? match.captured(3).toInt() : 0;
    if (!match.hasMatch() || level < -32768 || level > 65535) {
        return QStringLiteral(
            "--trigger takes CHn:rising|falling|either:LEVEL, LEVEL from -32768 to 65535");
    }
    request.TriggerChannel = static_cast<std::uint8_t>(match.captured(1).toInt() - 1);
    const QString edge = match.captured(2).toLower();
    request.Edge = edge == u"rising"    ? RecordEdge::Rising
                   : edge == u"falling" ? RecordEdge::Falling
                                        : RecordEdge::Either;
    // Levels above 32767 only fit as unsigned 16-bit words, and the low 16 bits are stored either
    // way. 40000 is kept as the int16 -25536 with Unsigned set, while -1 stays -1 with Unsigned
    // clear.
    request.Unsigned = level > 32767;
    request.Level = static_cast<std::int16_t>(static_cast<std::uint16_t>(level & 0xFFFF));
    return std::nullopt;
}

const OptionRule<RecordArguments> kRecordRules[] = {
    kPortRule<RecordArguments>,
    kLineSettingRule<RecordArguments, kBaudOption>,
    kLineSettingRule<RecordArguments, kDataBitsOption>,
    kLineSettingRule<RecordArguments, kParityOption>,
    kLineSettingRule<RecordArguments, kStopBitsOption>,
    kModeRule<RecordArguments>,
    {"--addr", "--addr HEX[,HEX[,HEX[,HEX]]]",
     [](const QByteArray& value, RecordArguments& a) -> Refusal {
         // Kept as raw text. ParseRecord splits it to check the trigger channel and, without
         // --elf, turns it into channel addresses.
         a.options.AddressEntries = Text(value);
         return std::nullopt;
     }},
    {"--elf", "[--elf FW.elf]",
     [](const QByteArray& value, RecordArguments& a) {
         return ApplyElf(value, a.options.ElfPath);
     }},
    {"--samples", "--samples N",
     [](const QByteArray& value, RecordArguments& a) {
         // Set before the range check, so a refused --samples still counts as given.
         a.haveSamples = true;
         return ApplyField(value, "--samples", 1, 65535, a.options.Request.Samples);
     }},
    {"--divider", "[--divider D]",
     [](const QByteArray& value, RecordArguments& a) {
         return ApplyField(value, "--divider", 1, 65535, a.options.Request.Divider);
     }},
    {"--trigger", "[--trigger CHn:rising|falling|either:LEVEL]",
     [](const QByteArray& value, RecordArguments& a) {
         return ApplyTrigger(value, a.options.Request);
     }},
    {"--pre", "[--pre P]",
     [](const QByteArray& value, RecordArguments& a) {
         // The bound 65534 is one below the largest sample count. ParseRecord tightens it to
         // Samples - 1.
         return ApplyField(value, "--pre", 0, 65534, a.options.Request.PreTrigger);
     }},
    {"--hysteresis", "[--hysteresis H]",
     [](const QByteArray& value, RecordArguments& a) {
         return ApplyField(value, "--hysteresis", 0, 65535, a.options.Request.Hysteresis);
     }},
    {"--write", "[--write NAME|HEX=VALUE]",
     [](const QByteArray& value, RecordArguments& a) -> Refusal {
         // Checked against --elf only in ParseRecord, after all options are read, so --write may
         // come before --elf.
         auto assignment = ParseAssignment(value, "--write");
         if (auto* error = std::get_if<QString>(&assignment)) {
             return *error;
         }
         a.options.Step = std::get<Assignment>(assignment);
         return std::nullopt;
     }},
    {"--timeout", "[--timeout S]",
     [](const QByteArray& value, RecordArguments& a) {
         return ApplySeconds(value, "--timeout", a.options.TimeoutSeconds);
     }},
    {"--out", "--out FILE.(dat|mdt|csv|mat)",
     [](const QByteArray& value, RecordArguments& a) -> Refusal {
         a.options.OutputPath = NativePathFromArgument(value);
         return std::nullopt;
     }},
};

}  // namespace

QString TargetInfoUsage(std::string_view name) {
    return UsageLines<TargetInfoArguments>(name, {}, kTargetInfoRules);
}

Command ParseTargetInfo(const QList<QByteArray>& args) {
    TargetInfoArguments arguments;
    QList<QByteArray> operands;
    // When Read yields a Command by itself, it is returned unchanged and no further checks run.
    if (auto early = Read<TargetInfoArguments>(args, kTargetInfoRules, arguments, operands)) {
        return *early;
    }
    if (!operands.isEmpty()) {
        return UsageError{
            QStringLiteral("target-info takes options only, not '%1'").arg(Text(operands[0]))};
    }
    if (!arguments.havePort) {
        return UsageError{QStringLiteral("target-info needs --port")};
    }
    return arguments.options;
}

QString WriteUsage(std::string_view name) {
    return UsageLines<WriteArguments>(name, kWriteOperands, kWriteRules);
}

Command ParseWrite(const QList<QByteArray>& args) {
    WriteArguments arguments;
    WriteOptions& options = arguments.options;
    QList<QByteArray> operands;
    if (auto early = Read<WriteArguments>(args, kWriteRules, arguments, operands)) {
        return *early;
    }
    // Exactly one operand is allowed. A missing port and a wrong operand count share one message.
    if (operands.size() != 1 || !arguments.havePort) {
        return UsageError{QStringLiteral("write needs --port and one NAME=VALUE or HEX=VALUE")};
    }
    // Parsed only after all options, so NamedWithoutElf sees the final ElfPath whichever order
    // --elf and the operand came in.
    const auto assignment = ParseAssignment(operands[0], "write");
    if (const auto* error = std::get_if<QString>(&assignment)) {
        return UsageError{*error};
    }
    options.Write = std::get<Assignment>(assignment);
    if (auto error = NamedWithoutElf(options.Write, options.ElfPath)) {
        return UsageError{*error};
    }
    // Only an explicit --size bounds the value here. With --size 1, a value of 300 is refused as
    // outside -128 to 255.
    if (options.Size) {
        if (auto error = ValueRangeError(options.Write.Value, *options.Size)) {
            return UsageError{*error};
        }
    }
    return options;
}

QString RecordUsage(std::string_view name) {
    return UsageLines<RecordArguments>(name, {}, kRecordRules);
}

Command ParseRecord(const QList<QByteArray>& args) {
    RecordArguments arguments;
    RecordOptions& options = arguments.options;
    // Channels start from defaults before any option is read.
    options.Channels = DefaultChannelConfigs();
    QList<QByteArray> operands;
    if (auto early = Read<RecordArguments>(args, kRecordRules, arguments, operands)) {
        return *early;
    }
    if (!operands.isEmpty()) {
        return UsageError{
            QStringLiteral("record takes options only, not '%1'").arg(Text(operands[0]))};
    }
    if (!arguments.havePort || options.AddressEntries.isEmpty() || !arguments.haveSamples ||
        options.OutputPath.empty()) {
        return UsageError{QStringLiteral("record needs --port, --addr, --samples and --out")};
    }
    const RecordRequest& request = options.Request;
    // At least one sample must follow the trigger: with --samples 100, --pre runs from 0 to 99.
    if (request.PreTrigger >= request.Samples) {
        return UsageError{QStringLiteral("--pre takes 0 to %1 for --samples %2")
                              .arg(request.Samples - 1)
                              .arg(request.Samples)};
    }
    // A trigger's channel needs a nonempty --addr entry. With '1000,,2000', CH2 is refused because
    // its entry is empty, and CH4 is refused because there are only three entries.
    if (request.TriggerChannel != kNoTriggerChannel) {
        const QStringList entries = options.AddressEntries.split(u',');
        if (request.TriggerChannel >= entries.size() ||
            entries[request.TriggerChannel].trimmed().isEmpty()) {
            return UsageError{QStringLiteral("--trigger names CH%1, which --addr leaves empty")
                                  .arg(request.TriggerChannel + 1)};
        }
    }
    // Without --elf the entries become channel addresses here. With --elf they stay as text in
    // AddressEntries.
    if (options.ElfPath.empty()) {
        if (const auto error = ApplyAddresses(options.AddressEntries, options.Channels)) {
            return UsageError{*error};
        }
    }
    if (options.Step) {
        if (auto error = NamedWithoutElf(*options.Step, options.ElfPath)) {
            return UsageError{*error};
        }
    }
    // The format comes from the file name's ending. This runs last, so the earlier errors are
    // reported first.
    const auto format = FileFormatOf(options.OutputPath);
    if (!format) {
        return UsageError{QStringLiteral("--out must end in .dat, .mdt, .csv or .mat")};
    }
    options.Format = *format;
    return options;
}

}  // namespace tracelet::cli
