#include "MeasureSettingsFile.h"

#include "AtomicSave.h"

#include <QLocale>
#include <QSettings>

#include <cmath>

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

// Only the two words the file is written with; anything else keeps the default.
bool ReadFlag(const QSettings& ini, const QString& key, bool defaultValue) {
    const QString text = ini.value(key).toString();
    if (text == u"true" || text == u"false") {
        return text == u"true";
    }
    return defaultValue;
}

QByteArray Number(double value) {
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// A text value quoted as the INI reader takes it back: quotes, backslashes and line breaks
// escaped, other control characters (which no unit needs) turned into blanks.
QByteArray Quoted(const QString& text) {
    QByteArray quoted = "\"";
    for (const char byte : text.toUtf8()) {
        switch (byte) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                quoted += static_cast<unsigned char>(byte) < 0x20 ? ' ' : byte;
        }
    }
    return quoted + '"';
}

QByteArray Flag(bool value) {
    return value ? "true" : "false";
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
        text += "Signed=" + Flag(scaling.Signed) + '\n';
        text += "FractionBits=" + QByteArray::number(scaling.FractionBits) + '\n';
        text += "Gain=" + Number(scaling.Gain) + '\n';
        text += "Offset=" + Number(scaling.Offset) + '\n';
        text += "Unit=" + Quoted(scaling.Unit) + "\n\n";
    }
    text += "[Time]\nAxis=" + Flag(settings.TimeAxis) + '\n';
    if (settings.UserPeriodSeconds) {
        text += "PeriodSeconds=" + Number(*settings.UserPeriodSeconds) + '\n';
    }
    // Only once the Variables view was used, so the plain program's file stays as it was.
    const VariableAssignments& variables = settings.Variables;
    if (!(variables == VariableAssignments{})) {
        text += "\n[Variables]\nElf=" + Quoted(variables.ElfPath) + '\n';
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            if (!variables.ChannelNames[c].isEmpty()) {
                text += ChannelGroup(c).toLatin1() + '=' + Quoted(variables.ChannelNames[c]) + '\n';
            }
        }
    }
    // Likewise only once the trigger was set up.
    if (!(settings.Trigger == TriggerSettings{})) {
        text += EncodeTrigger(settings.Trigger);
    }
    return text;
}

}  // namespace

MeasureSettings LoadMeasureSettings(const QString& iniPath) {
    MeasureSettings settings;
    const QSettings ini(iniPath, QSettings::IniFormat);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const QString group = ChannelGroup(c) + QLatin1Char('/');
        ChannelScaling read = settings.Scalings[c];
        read.Signed = ReadFlag(ini, group + QStringLiteral("Signed"), read.Signed);
        bool ok = false;
        const int bits = ini.value(group + QStringLiteral("FractionBits"), 0).toInt(&ok);
        read.FractionBits = ok ? bits : -1;
        read.Gain = ReadNumber(ini, group + QStringLiteral("Gain")).value_or(read.Gain);
        read.Offset = ReadNumber(ini, group + QStringLiteral("Offset")).value_or(read.Offset);
        read.Unit = ini.value(group + QStringLiteral("Unit")).toString();
        if (read.IsValid()) {
            settings.Scalings[c] = read;
        }
    }
    settings.TimeAxis = ReadFlag(ini, QStringLiteral("Time/Axis"), false);
    if (const auto period = ReadNumber(ini, QStringLiteral("Time/PeriodSeconds"));
        period && *period > 0) {
        settings.UserPeriodSeconds = period;
    }
    settings.Variables.ElfPath = ini.value(QStringLiteral("Variables/Elf")).toString();
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        settings.Variables.ChannelNames[c] =
            ini.value(QStringLiteral("Variables/") + ChannelGroup(c)).toString();
    }
    settings.Trigger = DecodeTrigger(ini);
    return settings;
}

bool SaveMeasureSettings(const QString& iniPath, const MeasureSettings& settings) {
    // Written by us rather than by QSettings, which takes a short write (a full disk) for success;
    // the checked save keeps the previous file then.
    return static_cast<bool>(SaveAtomically(iniPath, EncodeMeasureSettings(settings)));
}

}  // namespace tracelet
