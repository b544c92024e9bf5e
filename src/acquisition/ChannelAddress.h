#pragma once

#include "ChannelConfig.h"

#include <QString>

namespace tracelet {

class UserDialogs;

enum class AddressEditOutcome {
    Accepted,          // the text was parsed into the channel's Address
    InvalidCharacter,  // "CHn invalid address!" was shown; Address unchanged
    ConversionFailed,  // "'0x' is not a valid integer value" was shown; Address unchanged
};

// What leaving address edit `channel` (0..3) does: check every character (0-9, A-F), then convert
// "0x" + text. Messages go to `dialogs`. A RUN that gets ConversionFailed ends there.
AddressEditOutcome LeaveAddressEdit(std::size_t channel, const QString& text,
                                    ChannelConfigs& configs, UserDialogs& dialogs);

// An address as the edits show it after loading: eight upper-case hex digits.
QString FormatAddress(std::uint32_t address);

}  // namespace tracelet
