#pragma once

#include "LinkProtocol.h"

#include <QString>

#include <array>
#include <cstdint>

namespace tracelet {

// What one channel watches: the target address (a 32-bit pattern), the enable flag as the files
// store it (0 off, anything else on) and the user's title (Latin-1 text).
struct ChannelConfig {
    std::uint32_t Address = 0;
    std::int32_t Enabled = 1;
    QString Title;

    bool operator==(const ChannelConfig&) const = default;
};

using ChannelConfigs = std::array<ChannelConfig, kChannelCount>;

// Built-in values: address 0, enabled, titles "CH1".."CH4".
ChannelConfigs DefaultChannelConfigs();

}  // namespace tracelet
