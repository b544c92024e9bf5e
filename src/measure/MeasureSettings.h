#pragma once

#include "ScalingSettings.h"
#include "TriggerSettings.h"
#include "acquisition/VariableAssignments.h"

namespace tracelet {

// What the main window keeps in tracelet.ini for the next start: the scaling and time groups,
// the variables the channels follow and the trigger, each group read and written by its own code.
struct MeasureSettings : ScalingSettings {
    VariableAssignments Variables;
    TriggerSettings Trigger;

    bool operator==(const MeasureSettings&) const = default;
};

}  // namespace tracelet
