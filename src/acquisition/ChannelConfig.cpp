/*
 * Builds the default settings: titles "CH1".."CH4", with the other fields keeping their member
 * defaults.
 */
#include "ChannelConfig.h"

namespace tracelet {

ChannelConfigs DefaultChannelConfigs() {
    ChannelConfigs configs;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        configs[c].Title = QStringLiteral("CH%1").arg(c + 1);
    }
    return configs;
}

}  // namespace tracelet
