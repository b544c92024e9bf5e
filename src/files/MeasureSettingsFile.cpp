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
    return settings;
}

bool SaveMeasureSettings(const QString& iniPath, const MeasureSettings& settings) {
    // Written by us rather than by QSettings, which takes a short write (a full disk) for success;
    // the checked save keeps the previous file then.
    return static_cast<bool>(SaveAtomically(iniPath, EncodeMeasureSettings(settings)));
}

}  // namespace tracelet
