#pragma once

#include "DerivedChannel.h"
#include "ScalingSettings.h"
#include "SpectrumSettings.h"
#include "TriggerSettings.h"
#include "XySettings.h"
#include "acquisition/TargetSettings.h"
#include "acquisition/VariableAssignments.h"

namespace tracelet {

// What the main window keeps in tracelet.ini for the next start: the scaling and time groups,
// the variables the channels follow, the trigger, the target's features, the derived channels, the
// spectrum dock and the XY view, each group read and written by its own code.
struct MeasureSettings : ScalingSettings {
    VariableAssignments Variables;
    TriggerSettings Trigger;
    TargetSettings Target;
    DerivedChannels Derived = DefaultDerivedChannels();
    SpectrumSettings Spectrum;
    XySettings Xy;

    bool operator==(const MeasureSettings&) const = default;
};

}  // namespace tracelet
