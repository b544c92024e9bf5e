/*
 * Tests how the serial line options are read from text. FindPortOption looks up an option by its
 * exact name, ReadPortOption turns a value into a setting code or an error message, and
 * ApplyPortOption writes that code into PortSettings. The cases pin down the accepted spellings,
 * the code each one maps to, and the exact message for each refused value.
 */
#include "serial/PortOptions.h"
#include "serial/PortSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace tracelet {
namespace {

TEST(PortOptionsTest, ReadsWhatThePortDialogOffers) {
    struct Case {
        const char* name;
        const char* value;
        std::int32_t setting;
    };
    // Settings are codes, not the text: parity none/odd/even reads as 0/1/2 and stop bits
    // "1"/"1.5"/"2" as 0/1/2. Baud accepts up to INT32_MAX, surrounding whitespace and a leading
    // plus.
    const std::vector<Case> cases = {
        {"--baud", "115200", 115200}, {"--baud", "1", 1},      {"--baud", "2147483647", INT32_MAX},
        {"--baud", " +9600\t", 9600},  // as scripts have passed it
        {"--data-bits", "7", 7},      {"--data-bits", "8", 8}, {"--parity", "none", 0},
        {"--parity", "odd", 1},       {"--parity", "even", 2}, {"--stop-bits", "1", 0},
        {"--stop-bits", "1.5", 1},    {"--stop-bits", "2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.value + "'");
        const PortOption* option = FindPortOption(c.name);
        ASSERT_NE(option, nullptr);
        const PortOptionValue read = ReadPortOption(*option, c.value);
        EXPECT_EQ(read.setting, c.setting);
        // An empty error string is what marks success.
        EXPECT_EQ(read.error, "");
    }
}

TEST(PortOptionsTest, RefusesOtherValuesWithTheirMessage) {
    struct Case {
        const char* name;
        const char* value;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"--baud", "0", "bad baud rate '0'"},
        {"--baud", "-9600", "bad baud rate '-9600'"},
        {"--baud", "96OO", "bad baud rate '96OO'"},
        {"--baud", "0x2580", "bad baud rate '0x2580'"},
        {"--baud", "2147483648", "bad baud rate '2147483648'"},
        {"--baud", "", "bad baud rate ''"},
        {"--baud", "+", "bad baud rate '+'"},
        {"--data-bits", "5", "--data-bits takes 7 or 8"},
        {"--data-bits", "9", "--data-bits takes 7 or 8"},
        {"--data-bits", " 8", "--data-bits takes 7 or 8"},
        {"--parity", "mark", "--parity takes none, odd or even"},
        {"--parity", "Even", "--parity takes none, odd or even"},
        {"--stop-bits", "3", "--stop-bits takes 1, 1.5 or 2"},
        {"--stop-bits", "0", "--stop-bits takes 1, 1.5 or 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.value + "'");
        const PortOption* option = FindPortOption(c.name);
        ASSERT_NE(option, nullptr);
        // Every field is set before the call, so a refused value that still got written would show
        // against the copy taken below.
        PortSettings settings;
        settings.BaudRate = 4800;
        settings.DataBits = 7;
        settings.Parity = 1;
        settings.StopBits = 2;
        const PortSettings before = settings;
        // The returned text is the read's error message, and a refusal leaves every field as it
        // was.
        EXPECT_EQ(ApplyPortOption(*option, c.value, settings), c.error);
        EXPECT_EQ(settings, before);
    }
}

TEST(PortOptionsTest, KnowsOnlyTheLineOptions) {
    // Lookup is by exact name: no name without dashes, no attached "=value", no other letter case,
    // and "--port" is not a line option.
    for (const char* name : {"--port", "--baud=9600", "baud", "", "--Baud"}) {
        EXPECT_EQ(FindPortOption(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace tracelet
