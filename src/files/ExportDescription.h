#pragma once

#include "acquisition/ChannelConfig.h"
#include "measure/ChannelScaling.h"
#include "measure/DerivedChannel.h"
#include "measure/SamplePeriod.h"

#include <optional>

namespace tracelet {

// What an export for numerical tools says beside the raw words: each channel's title, address
// and enable flag, its scaling to engineering values, the derived channels computed from them, and
// the sample period when it is known, typed by the user, stated by the target or measured from
// the host clock. The defaults give the raw words against sample numbers.
struct ExportDescription {
    ChannelConfigs Configs = DefaultChannelConfigs();
    ChannelScalings Scalings;
    std::optional<double> PeriodSeconds;
    PeriodSource PeriodFrom = PeriodSource::Typed;
    DerivedChannels Derived = DefaultDerivedChannels();
};

}  // namespace tracelet
