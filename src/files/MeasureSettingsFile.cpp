#include "MeasureSettingsFile.h"

#include "AtomicSave.h"

#include "NativePath.h"
#include "RegularFile.h"
#include "measure/SamplePeriod.h"

#include <QFile>
#include <QLocale>
#include <QSettings>

#include <cctype>
#include <cmath>
#include <filesystem>

namespace tracelet {

namespace {

QString ChannelGroup(std::size_t channel) {
    return QStringLiteral("Channel%1").arg(channel + 1);
}

std::optional<double> ReadNumber(const QSettings& ini, const QString& key) {
    bool ok = false;
    const double value = ini.value(key).toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QByteArray Number(double value) {
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

const std::array<const char*, 3> kEdgeNames{"Rising", "Falling", "Either"};
const std::array<const char*, 3> kModeNames{"Auto", "Normal", "Single"};

QByteArray EncodeTrigger(const TriggerSettings& trigger) {
    return "\n[Trigger]\nChannel=" + QByteArray::number(trigger.Channel + 1) +
           "\nEdge=" + kEdgeNames[static_cast<std::size_t>(trigger.Edge)] +
           "\nLevel=" + Number(trigger.Level) + "\nHysteresis=" + Number(trigger.Hysteresis) +
           "\nPrePercent=" + Number(trigger.PrePercent) +
           "\nMode=" + kModeNames[static_cast<std::size_t>(trigger.Mode)] + '\n';
}

// The index of the name among `names`, or nothing for any other text.
template <std::size_t N>
std::optional<int> ReadName(const QSettings& ini, const QString& key,
                            const std::array<const char*, N>& names) {
    const QString text = ini.value(key).toString();
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i])) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Each entry on its own: a bad one keeps its default, the others still count.
TriggerSettings DecodeTrigger(const QSettings& ini) {
    TriggerSettings trigger;
    bool ok = false;
    const int channel = ini.value(QStringLiteral("Trigger/Channel")).toInt(&ok);
    if (ok && channel >= 1 && channel <= static_cast<int>(kChannelCount)) {
        trigger.Channel = channel - 1;
    }
    if (const auto edge = ReadName(ini, QStringLiteral("Trigger/Edge"), kEdgeNames)) {
        trigger.Edge = static_cast<TriggerEdge>(*edge);
    }
    trigger.Level = ReadNumber(ini, QStringLiteral("Trigger/Level")).value_or(trigger.Level);
    if (const auto hysteresis = ReadNumber(ini, QStringLiteral("Trigger/Hysteresis"));
        hysteresis && *hysteresis >= 0) {
        trigger.Hysteresis = *hysteresis;
    }
    if (const auto pre = ReadNumber(ini, QStringLiteral("Trigger/PrePercent"));
        pre && *pre >= 0 && *pre <= 100) {
        trigger.PrePercent = *pre;
    }
    if (const auto mode = ReadName(ini, QStringLiteral("Trigger/Mode"), kModeNames)) {
        trigger.Mode = static_cast<TriggerMode>(*mode);
    }
    return trigger;
}

// The file's text, in the INI layout QSettings reads.
QByteArray EncodeMeasureSettings(const MeasureSettings& settings) {
    QByteArray text;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const ChannelScaling& scaling = settings.Scalings[c];
        text += '[' + ChannelGroup(c).toLatin1() + "]\n";
        text += "Signed=" + IniFlag(scaling.Signed) + '\n';
        text += "FractionBits=" + QByteArray::number(scaling.FractionBits) + '\n';
        if (scaling.IsBitField()) {
            text += "BitShift=" + QByteArray::number(scaling.BitShift) + '\n';
            text += "BitWidth=" + QByteArray::number(scaling.BitWidth) + '\n';
        }
        text += "Gain=" + Number(scaling.Gain) + '\n';
        text += "Offset=" + Number(scaling.Offset) + '\n';
        text += "Unit=" + IniQuoted(scaling.Unit) + "\n\n";
    }
    text += "[Time]\nAxis=" + IniFlag(settings.TimeAxis) + '\n';
    if (settings.UserPeriodSeconds) {
        text += "PeriodSeconds=" + Number(*settings.UserPeriodSeconds) + '\n';
    }
    // Only once the Variables view was used, so the plain program's file stays as it was.
    const VariableAssignments& variables = settings.Variables;
    if (!(variables == VariableAssignments{})) {
        text += "\n[Variables]\nElf=" + IniQuoted(variables.ElfPath) + '\n';
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            if (!variables.ChannelNames[c].isEmpty()) {
                text +=
                    ChannelGroup(c).toLatin1() + '=' + IniQuoted(variables.ChannelNames[c]) + '\n';
            }
        }
    }
    // Likewise only once the trigger was set up.
    if (!(settings.Trigger == TriggerSettings{})) {
        text += EncodeTrigger(settings.Trigger);
    }
    return text;
}

bool IsMeasureGroup(QStringView group) {
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        if (group == ChannelGroup(c)) {
            return true;
        }
    }
    return group == u"Time" || group == u"Variables" || group == u"Trigger";
}

// "[Name]" on a line of its own starts a group; the text before the first one is the unnamed
// group, which nobody owns.
std::optional<QString> GroupHeader(QByteArrayView line) {
    const QByteArrayView trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
        return QString::fromUtf8(trimmed.sliced(1, trimmed.size() - 2));
    }
    return std::nullopt;
}

// The old file's text with the owned groups taken out and `groupsText` in place of the first.
QByteArray KeepOtherGroups(const QByteArray& old, const std::function<bool(QStringView)>& owns,
                           const QByteArray& groupsText) {
    QByteArray result;
    bool inOwnedGroup = false;
    bool placed = false;
    QList<QByteArray> lines = old.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.pop_back();
    }
    for (const QByteArray& line : lines) {
        if (const std::optional<QString> group = GroupHeader(line)) {
            inOwnedGroup = owns(*group);
            if (inOwnedGroup && !placed) {
                if (!result.isEmpty() && !result.endsWith("\n\n")) {
                    result += '\n';
                }
                result += groupsText;
                if (!result.endsWith("\n\n")) {
                    result += '\n';
                }
                placed = true;
            }
        }
        if (!inOwnedGroup) {
            result += line;
            result += '\n';
        }
    }
    if (!placed) {
        if (!result.isEmpty() && !result.endsWith("\n\n")) {
            result += '\n';
        }
        result += groupsText;
    }
    while (result.endsWith("\n\n")) {
        result.chop(1);
    }
    return result;
}

}  // namespace

bool ReadIniFlag(const QSettings& ini, const QString& key, bool defaultValue) {
    const QString text = ini.value(key).toString();
    if (text == u"true" || text == u"false") {
        return text == u"true";
    }
    return defaultValue;
}

QByteArray IniFlag(bool value) {
    return value ? "true" : "false";
}

MeasureSettings LoadMeasureSettings(const QString& iniPath, QStringList* refused) {
    const auto refuse = [&](const QString& line) {
        if (refused != nullptr) {
            refused->append(line);
        }
    };
    MeasureSettings settings;
    const QSettings ini(IniPathToRead(iniPath), QSettings::IniFormat);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const QString group = ChannelGroup(c) + QLatin1Char('/');
        ChannelScaling read = settings.Scalings[c];
        read.Signed = ReadIniFlag(ini, group + QStringLiteral("Signed"), read.Signed);
        bool ok = false;
        const int bits = ini.value(group + QStringLiteral("FractionBits"), 0).toInt(&ok);
        read.FractionBits = ok ? bits : -1;
        // A bit-field channel only; a value that does not read fails the check below.
        read.BitShift = ini.value(group + QStringLiteral("BitShift"), 0).toInt(&ok);
        read.BitShift = ok ? read.BitShift : -1;
        read.BitWidth =
            ini.value(group + QStringLiteral("BitWidth"), ChannelScaling::kWordBits).toInt(&ok);
        read.BitWidth = ok ? read.BitWidth : -1;
        read.Gain = ReadNumber(ini, group + QStringLiteral("Gain")).value_or(read.Gain);
        read.Offset = ReadNumber(ini, group + QStringLiteral("Offset")).value_or(read.Offset);
        read.Unit = ini.value(group + QStringLiteral("Unit")).toString();
        if (read.IsValid()) {
            settings.Scalings[c] = read;
        } else {
            refuse(QStringLiteral("CH%1's scaling in %2 was refused (fraction bits 0..16 and a "
                                  "gain other than 0 are needed); CH%1 shows its words.")
                       .arg(c + 1)
                       .arg(ShownPath(NativePath(iniPath))));
        }
    }
    settings.TimeAxis = ReadIniFlag(ini, QStringLiteral("Time/Axis"), false);
    if (const QVariant period = ini.value(QStringLiteral("Time/PeriodSeconds")); period.isValid()) {
        const std::optional<double> seconds = ReadNumber(ini, QStringLiteral("Time/PeriodSeconds"));
        if (seconds && SamplePeriod::IsSensible(*seconds)) {
            settings.UserPeriodSeconds = seconds;
        } else {
            refuse(QStringLiteral("The sample period %1 s in %2 was refused: %3 The period is "
                                  "measured instead.")
                       .arg(period.toString(), ShownPath(NativePath(iniPath)),
                            SamplePeriod::SensibleRangeText()));
        }
    }
    settings.Variables.ElfPath = ini.value(QStringLiteral("Variables/Elf")).toString();
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        settings.Variables.ChannelNames[c] =
            ini.value(QStringLiteral("Variables/") + ChannelGroup(c)).toString();
    }
    settings.Trigger = DecodeTrigger(ini);
    return settings;
}

SaveResult SaveMeasureSettings(const QString& iniPath, const MeasureSettings& settings) {
    // Written by us rather than by QSettings, which takes a short write (a full disk) for success;
    // the checked save keeps the previous file then.
    return SaveIniGroups(iniPath, IsMeasureGroup, EncodeMeasureSettings(settings));
}

SaveResult SaveIniGroups(const QString& iniPath, const std::function<bool(QStringView)>& owns,
                         const QByteArray& groupsText) {
    QByteArray kept;
    std::error_code error;
    if (std::filesystem::exists(NativePath(iniPath), error)) {
        QFile file;
        QString whyNot;
        if (!OpenRegularFileForReading(NativePath(iniPath), file, &whyNot)) {
            return {false, SaveErrorText(iniPath, whyNot)};
        }
        const QByteArray old = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            return {false, SaveErrorText(iniPath, file.errorString())};
        }
        kept = KeepOtherGroups(old, owns, groupsText);
    } else {
        kept = groupsText;
    }
    return SaveAtomically(iniPath, kept);
}

QString IniPathToRead(const QString& iniPath) {
    return WhyNotRegular(NativePath(iniPath)) ? QString() : iniPath;
}

QByteArray IniQuoted(const QString& text) {
    QByteArray quoted = "\"";
    // A value starting with '@' would be read as a typed value ("@ByteArray(...)"); "@@" is a
    // plain '@'.
    if (text.startsWith(u'@')) {
        quoted += '@';
    }
    // QSettings reads every hexadecimal digit after "\x", so a digit right after such an escape
    // is escaped too.
    bool afterHexEscape = false;
    for (const char byte : text.toUtf8()) {
        const bool hexDigit = std::isxdigit(static_cast<unsigned char>(byte)) != 0;
        if (byte == '"' || byte == '\\') {
            quoted += '\\';
            quoted += byte;
        } else if (byte == '\n') {
            quoted += "\\n";
        } else if (byte == '\r') {
            quoted += "\\r";
        } else if (byte == '\t') {
            quoted += "\\t";
        } else if (static_cast<unsigned char>(byte) < 0x20 || (afterHexEscape && hexDigit)) {
            quoted += "\\x" + QByteArray::number(static_cast<unsigned char>(byte), 16);
            afterHexEscape = true;
            continue;
        } else {
            quoted += byte;
        }
        afterHexEscape = false;
    }
    return quoted + '"';
}

}  // namespace tracelet
