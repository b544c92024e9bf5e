#pragma once

#include "CaptureFile.h"

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"

#include <cstdint>

namespace tracelet {

// Replaces the traces and channel settings with a loaded capture. The traces are hidden,
// cleared and refilled with X = 0, 1, 2, ...; each channel takes the file's title and address,
// and its enable flag becomes 1 (box ticked, trace shown) when the stored value is not 0, else 0
// (box unticked, trace hidden), so box, flag and trace agree. Returns the point count, the
// caller's next sample counter value.
std::int32_t ApplyCaptureContents(const CaptureContents& contents, ChannelTraces& traces,
                                  ChannelConfigs& configs);

}  // namespace tracelet
