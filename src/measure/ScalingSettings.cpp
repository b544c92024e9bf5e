/*
 * Reads the channel scalings and the Time group from INI through IniGroup, and writes them as INI
 * text built by hand. A read starts from the default settings; a channel whose read scaling fails
 * IsValid, or a period present but unreadable or outside SamplePeriod's range, keeps its default
 * and adds a message naming shownPath to the refusals.
 */
#include "ScalingSettings.h"

#include "SamplePeriod.h"
#include "common/IniText.h"

namespace tracelet {

namespace {

// Channels count from 1 in the file: channel 0 is group Channel1.
QString ChannelGroup(std::size_t channel) {
    return QStringLiteral("Channel%1").arg(channel + 1);
}

const QString kTimeGroup = QStringLiteral("Time");

// A channel's scaling as read, checked whole by the caller.
ChannelScaling ReadScaling(const IniGroup& group, ChannelScaling read) {
    read.Signed = group.Flag(u"Signed", read.Signed);
    bool ok = false;
    const int bits = group.Value(u"FractionBits", 0).toInt(&ok);
    read.FractionBits = ok ? bits : -1;
    // A bit-field channel only; a value that does not read fails the check.
    read.BitShift = group.Value(u"BitShift", 0).toInt(&ok);
    read.BitShift = ok ? read.BitShift : -1;
    read.BitWidth = group.Value(u"BitWidth", ChannelScaling::kWordBits).toInt(&ok);
    read.BitWidth = ok ? read.BitWidth : -1;
    read.Gain = group.Number(u"Gain").value_or(read.Gain);
    read.Offset = group.Number(u"Offset").value_or(read.Offset);
    read.Unit = group.Text(u"Unit");
    return read;
}

}  // namespace

bool IsScalingSettingsGroup(QStringView group) {
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        if (group == ChannelGroup(c)) {
            return true;
        }
    }
    // True only for the group names this code writes: Channel1 up to the channel count, and Time.
    return group == kTimeGroup;
}

QByteArray ScalingSettingsIni(const ScalingSettings& settings) {
    QByteArray text;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const ChannelScaling& scaling = settings.Scalings[c];
        text += IniGroupHeader(ChannelGroup(c));
        text += "Signed=" + IniFlag(scaling.Signed) + '\n';
        text += "FractionBits=" + QByteArray::number(scaling.FractionBits) + '\n';
        // Only a bit-field channel writes BitShift and BitWidth; when they are absent, ReadScaling
        // gives 0 and ChannelScaling::kWordBits.
        if (scaling.IsBitField()) {
            text += "BitShift=" + QByteArray::number(scaling.BitShift) + '\n';
            text += "BitWidth=" + QByteArray::number(scaling.BitWidth) + '\n';
        }
        text += "Gain=" + IniNumber(scaling.Gain) + '\n';
        text += "Offset=" + IniNumber(scaling.Offset) + '\n';
        text += "Unit=" + IniQuoted(scaling.Unit) + "\n\n";
    }
    text += IniGroupHeader(kTimeGroup) + "Axis=" + IniFlag(settings.TimeAxis) + '\n';
    // No key when there is no user period, so a read finds none and the period comes from the
    // target or the clock.
    if (settings.UserPeriodSeconds) {
        text += "PeriodSeconds=" + IniNumber(*settings.UserPeriodSeconds) + '\n';
    }
    return text;
}

ScalingSettings ReadScalingSettings(const QSettings& ini, const QString& shownPath,
                                    const IniRefusals& refusals) {
    ScalingSettings settings;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const ChannelScaling read =
            ReadScaling(IniGroup(ini, ChannelGroup(c)), settings.Scalings[c]);
        // A scaling is refused whole: the channel keeps its default scaling, never a mix of read
        // and default keys.
        if (read.IsValid()) {
            settings.Scalings[c] = read;
        } else {
            refusals.Add(QStringLiteral("CH%1's scaling in %2 was refused (fraction bits 0..16 and "
                                        "a gain other than 0 are needed); CH%1 shows its words.")
                             .arg(c + 1)
                             .arg(shownPath));
        }
    }
    const IniGroup time(ini, kTimeGroup);
    settings.TimeAxis = time.Flag(u"Axis", false);
    // Has tells an absent key, which stays silent, from a present one that fails, which is
    // reported; e.g. PeriodSeconds=5000 is refused as longer than an hour.
    if (time.Has(u"PeriodSeconds")) {
        const std::optional<double> seconds = time.Number(u"PeriodSeconds");
        if (seconds && SamplePeriod::IsSensible(*seconds)) {
            settings.UserPeriodSeconds = seconds;
        } else {
            refusals.Add(
                QStringLiteral("The sample period %1 s in %2 was refused: %3 The period is "
                               "measured instead.")
                    .arg(time.Text(u"PeriodSeconds"), shownPath,
                         SamplePeriod::SensibleRangeText()));
        }
    }
    return settings;
}

}  // namespace tracelet
