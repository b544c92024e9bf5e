#pragma once

#include "ChannelScaling.h"
#include "TriggerSettings.h"

#include <QString>

#include <array>
#include <optional>

namespace tracelet {

// The firmware's ELF file the Variables view lists, and the variable each channel follows by
// name through rebuilds (empty: the channel's address was typed).
struct VariableAssignments {
    QString ElfPath;
    std::array<QString, kChannelCount> ChannelNames;

    bool operator==(const VariableAssignments&) const = default;
};

// The measuring choices a user makes once and expects back at the next start, kept in
// tracelet.ini. The defaults show raw words against sample numbers, as the plain program does.
struct MeasureSettings {
    ChannelScalings Scalings;
    bool TimeAxis = false;
    std::optional<double> UserPeriodSeconds;
    VariableAssignments Variables;
    TriggerSettings Trigger;

    bool operator==(const MeasureSettings&) const = default;
};

}  // namespace tracelet
