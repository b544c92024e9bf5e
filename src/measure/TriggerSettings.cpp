/*
 * Writes the trigger settings as an ini group and reads them back from QSettings. Enums are stored
 * by name through the tables below, and channels are stored counted from 1. Reading starts from
 * the defaults and takes each key only when it parses and lies in range.
 */
#include "TriggerSettings.h"

#include "DerivedChannel.h"
#include "acquisition/LinkProtocol.h"
#include "common/IniText.h"

#include <array>

namespace tracelet {

namespace {

const QString kGroup = QStringLiteral("Trigger");
// Each name table is indexed by its enum's value when writing, and the position found is cast back
// to the enum when reading, so the entries must stay in enum order.
const std::array<const char*, 3> kEdgeNames{"Rising", "Falling", "Either"};
const std::array<const char*, 3> kModeNames{"Auto", "Normal", "Single"};
const std::array<const char*, 2> kOriginNames{"PC", "Target"};
// Position 0 stands for Normal == false and position 1 for Normal == true.
const std::array<const char*, 2> kRecorderModeNames{"Single", "Normal"};
constexpr int kMaxRecorderField = 65535;

// A whole number within 1..65535 (a recorder field), else the default stays.
void ReadRecorderField(const IniGroup& group, QStringView key, int& field) {
    // A missing or unparsable key, zero, negatives and values above 65535 are all ignored.
    if (const std::optional<int> value = group.Integer(key);
        value && *value >= 1 && *value <= kMaxRecorderField) {
        field = *value;
    }
}

}  // namespace

bool IsTriggerSettingsGroup(QStringView group) {
    return group == kGroup;
}

QByteArray TriggerSettingsIni(const TriggerSettings& trigger) {
    // Default settings write nothing at all, not even the group header.
    if (trigger == TriggerSettings{}) {
        return {};
    }
    // Channel is written plus 1 here and read back minus 1 in ReadTriggerSettings.
    return '\n' + IniGroupHeader(kGroup) + "Channel=" + QByteArray::number(trigger.Channel + 1) +
           "\nEdge=" + kEdgeNames[static_cast<std::size_t>(trigger.Edge)] +
           "\nLevel=" + IniNumber(trigger.Level) + "\nHysteresis=" + IniNumber(trigger.Hysteresis) +
           "\nPrePercent=" + IniNumber(trigger.PrePercent) +
           "\nMode=" + kModeNames[static_cast<std::size_t>(trigger.Mode)] +
           "\nOrigin=" + kOriginNames[static_cast<std::size_t>(trigger.Origin)] +
           "\nRecorderSamples=" + QByteArray::number(trigger.Recorder.Samples) +
           "\nRecorderDivider=" + QByteArray::number(trigger.Recorder.Divider) +
           "\nRecorderMode=" + kRecorderModeNames[trigger.Recorder.Normal ? 1 : 0] + '\n';
}

TriggerSettings ReadTriggerSettings(const QSettings& ini) {
    const IniGroup group(ini, kGroup);
    TriggerSettings trigger;
    // Valid stored channels run from 1 to CH1..CH4 plus the derived channels; anything else keeps
    // channel 0.
    if (const std::optional<int> channel = group.Integer(u"Channel");
        channel && *channel >= 1 && *channel <= static_cast<int>(kChannelCount + kDerivedCount)) {
        trigger.Channel = *channel - 1;
    }
    if (const std::optional<int> edge = group.Choice(u"Edge", kEdgeNames)) {
        trigger.Edge = static_cast<TriggerEdge>(*edge);
    }
    // Level takes any number that parses, with no range check, unlike Hysteresis and PrePercent.
    trigger.Level = group.Number(u"Level").value_or(trigger.Level);
    if (const std::optional<double> hysteresis = group.Number(u"Hysteresis");
        hysteresis && *hysteresis >= 0) {
        trigger.Hysteresis = *hysteresis;
    }
    if (const std::optional<double> pre = group.Number(u"PrePercent");
        pre && *pre >= 0 && *pre <= 100) {
        trigger.PrePercent = *pre;
    }
    if (const std::optional<int> mode = group.Choice(u"Mode", kModeNames)) {
        trigger.Mode = static_cast<TriggerMode>(*mode);
    }
    if (const std::optional<int> origin = group.Choice(u"Origin", kOriginNames)) {
        trigger.Origin = static_cast<TriggerOrigin>(*origin);
    }
    ReadRecorderField(group, u"RecorderSamples", trigger.Recorder.Samples);
    ReadRecorderField(group, u"RecorderDivider", trigger.Recorder.Divider);
    if (const std::optional<int> mode = group.Choice(u"RecorderMode", kRecorderModeNames)) {
        // The name Normal sets the flag; Single clears it.
        trigger.Recorder.Normal = *mode == 1;
    }
    return trigger;
}

}  // namespace tracelet
