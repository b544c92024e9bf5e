/*
 * Loads and saves the channel scalings and the time group of MeasureSettings through QSettings in
 * INI form, in groups Channel1 onward and Time. Loading starts from the default settings and keeps
 * a default for a missing or unreadable key; a channel takes its read scaling only when the whole
 * of it passes IsValid, else it keeps its default one.
 */
#include "MeasureSettings.h"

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
    // A missing key or text that is no number leaves ok false; NaN and infinities are refused too,
    // so the caller keeps its default.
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

}  // namespace

MeasureSettings LoadMeasureSettings(const QString& iniPath) {
    MeasureSettings settings;
    const QSettings ini(iniPath, QSettings::IniFormat);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const QString group = ChannelGroup(c) + QLatin1Char('/');
        ChannelScaling read = settings.Scalings[c];
        read.Signed = ReadFlag(ini, group + QStringLiteral("Signed"), read.Signed);
        bool ok = false;
        // A missing key reads as 0; text that is no whole number becomes -1 instead of a quiet 0,
        // and IsValid judges the result.
        const int bits = ini.value(group + QStringLiteral("FractionBits"), 0).toInt(&ok);
        read.FractionBits = ok ? bits : -1;
        read.Gain = ReadNumber(ini, group + QStringLiteral("Gain")).value_or(read.Gain);
        read.Offset = ReadNumber(ini, group + QStringLiteral("Offset")).value_or(read.Offset);
        // A missing Unit reads as an empty text, not as the default unit.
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
    return settings;
}

bool SaveMeasureSettings(const QString& iniPath, const MeasureSettings& settings) {
    QSettings ini(iniPath, QSettings::IniFormat);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const ChannelScaling& scaling = settings.Scalings[c];
        ini.beginGroup(ChannelGroup(c));
        ini.setValue(QStringLiteral("Signed"), scaling.Signed);
        ini.setValue(QStringLiteral("FractionBits"), scaling.FractionBits);
        ini.setValue(QStringLiteral("Gain"), scaling.Gain);
        ini.setValue(QStringLiteral("Offset"), scaling.Offset);
        ini.setValue(QStringLiteral("Unit"), scaling.Unit);
        ini.endGroup();
    }
    ini.setValue(QStringLiteral("Time/Axis"), settings.TimeAxis);
    if (settings.UserPeriodSeconds) {
        ini.setValue(QStringLiteral("Time/PeriodSeconds"), *settings.UserPeriodSeconds);
    } else {
        // Removed when there is no user period, so a value saved earlier is not read back at the
        // next load.
        ini.remove(QStringLiteral("Time/PeriodSeconds"));
    }
    ini.sync();
    // sync writes the file at once, so the status also tells whether that write failed.
    return ini.status() == QSettings::NoError;
}

}  // namespace tracelet
