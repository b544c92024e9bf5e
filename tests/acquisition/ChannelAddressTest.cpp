/*
 * Checks how the text of a channel's address edit becomes that channel's 32-bit address, and how
 * an address is shown again. Each case starts from fresh default configs and a RecordingDialogs
 * that captures any messages, so the outcome, the stored address and the messages can all be
 * checked.
 */
#include "acquisition/ChannelAddress.h"
#include "common/RecordingDialogs.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(ChannelAddress, ParsesHexTextIntoTheChannelAddress) {
    struct Case {
        const char* text;
        std::uint32_t address;
    };
    // Leading zeros are accepted, and eight digits reach the full 32-bit range.
    const Case cases[] = {{"1000", 0x1000},
                          {"00001000", 0x1000},
                          {"0", 0},
                          {"FFFFFFFF", 0xFFFFFFFF},
                          {"20000000", 0x20000000}};
    for (const auto& c : cases) {
        ChannelConfigs configs = DefaultChannelConfigs();
        RecordingDialogs dialogs;
        EXPECT_EQ(LeaveAddressEdit(2, c.text, configs, dialogs), AddressEditOutcome::Accepted);
        EXPECT_EQ(configs[2].Address, c.address) << c.text;
        EXPECT_TRUE(dialogs.Messages().empty());
    }
}

TEST(ChannelAddress, RefusedTextKeepsTheAddressAndNamesTheChannel) {
    struct Case {
        std::size_t channel;
        const char* text;
        AddressEditOutcome outcome;
        const char* message;
    };
    // Channel indexes are zero-based but messages count from one, so index 3 gives "CH4". A
    // leading space counts as an invalid character. An empty text or nine digits pass the
    // character check and fail in the conversion, whose message quotes the text behind "0x".
    const Case cases[] = {
        {0, "12G4", AddressEditOutcome::InvalidCharacter, "CH1 invalid address!"},
        {3, "abc", AddressEditOutcome::InvalidCharacter, "CH4 invalid address!"},
        {1, " 12", AddressEditOutcome::InvalidCharacter, "CH2 invalid address!"},
        {2, "", AddressEditOutcome::ConversionFailed, "'0x' is not a valid integer value"},
        {0, "123456789", AddressEditOutcome::ConversionFailed,
         "'0x123456789' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        ChannelConfigs configs = DefaultChannelConfigs();
        // A non-default address shows that a refusal leaves the stored value untouched.
        configs[c.channel].Address = 0xABCD;
        RecordingDialogs dialogs;
        EXPECT_EQ(LeaveAddressEdit(c.channel, c.text, configs, dialogs), c.outcome) << c.text;
        EXPECT_EQ(configs[c.channel].Address, 0xABCDu);
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{c.message});
    }
}

TEST(ChannelAddress, FormatsEightUpperCaseDigits) {
    // Addresses are zero-padded to eight digits and use upper-case letters.
    EXPECT_EQ(FormatAddress(0x1A2B), "00001A2B");
    EXPECT_EQ(FormatAddress(0), "00000000");
    EXPECT_EQ(FormatAddress(0xFFFFFFFF), "FFFFFFFF");
    EXPECT_EQ(FormatAddress(0x8000), "00008000");
}

}  // namespace
}  // namespace tracelet
