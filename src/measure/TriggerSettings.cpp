#include "TriggerSettings.h"

#include "acquisition/LinkProtocol.h"
#include "common/IniText.h"

#include <array>

namespace tracelet {

namespace {

const QString kGroup = QStringLiteral("Trigger");
const std::array<const char*, 3> kEdgeNames{"Rising", "Falling", "Either"};
const std::array<const char*, 3> kModeNames{"Auto", "Normal", "Single"};

}  // namespace

bool IsTriggerSettingsGroup(QStringView group) {
    return group == kGroup;
}

QByteArray TriggerSettingsIni(const TriggerSettings& trigger) {
    if (trigger == TriggerSettings{}) {
        return {};
    }
    return '\n' + IniGroupHeader(kGroup) + "Channel=" + QByteArray::number(trigger.Channel + 1) +
           "\nEdge=" + kEdgeNames[static_cast<std::size_t>(trigger.Edge)] +
           "\nLevel=" + IniNumber(trigger.Level) + "\nHysteresis=" + IniNumber(trigger.Hysteresis) +
           "\nPrePercent=" + IniNumber(trigger.PrePercent) +
           "\nMode=" + kModeNames[static_cast<std::size_t>(trigger.Mode)] + '\n';
}

TriggerSettings ReadTriggerSettings(const QSettings& ini) {
    const IniGroup group(ini, kGroup);
    TriggerSettings trigger;
    if (const std::optional<int> channel = group.Integer(u"Channel");
        channel && *channel >= 1 && *channel <= static_cast<int>(kChannelCount)) {
        trigger.Channel = *channel - 1;
    }
    if (const std::optional<int> edge = group.Choice(u"Edge", kEdgeNames)) {
        trigger.Edge = static_cast<TriggerEdge>(*edge);
    }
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
    return trigger;
}

}  // namespace tracelet
