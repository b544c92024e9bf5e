#pragma once

#include "acquisition/LinkProtocol.h"

#include <array>
#include <cstdint>

namespace tracelet {

// CH1..CH4 as every view draws them: red, yellow, blue, fuchsia (0xRRGGBB).
inline constexpr std::array<std::uint32_t, kChannelCount> kChannelRgb{0xFF0000, 0xFFFF00, 0x0000FF,
                                                                      0xFF00FF};

}  // namespace tracelet
