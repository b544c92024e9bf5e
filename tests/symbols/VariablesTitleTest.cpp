/*
 * Checks FitTitle against a table of variable names and the ten-character titles expected for
 * them. The cases show scope prefixes and parent members dropped, a tilde marking a cut, and an
 * index or :hi suffix kept where it fits.
 */
#include "symbols/VariablesTitle.h"

#include <gtest/gtest.h>

#include <utility>

namespace tracelet {
namespace {

// What a user may type into a channel's title edit.
constexpr int kTitleLength = 10;

TEST(FitTitleTest, FitsNamesIntoTenCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"sawtooth", "sawtooth"},
        {"motors[2].current", "current"},
        {"state.pid.integral:hi", "integr~:hi"},
        {"temperature", "temperatu~"},
        {"samples[999]", "samp~[999]"},
        {"matrix[1][2]", "mat~[1][2]"},
        {"x[1234567890]", "x[1234567~"},
        {"motor::speed", "speed"},
        {"Buf<4>::data[3]", "data[3]"},
        {"ns::motor.position:hi", "positi~:hi"},
    };
    for (const auto& [name, title] : cases) {
        // The name is streamed into the failure message so a failing row names its own input.
        EXPECT_EQ(FitTitle(name, kTitleLength), title) << name;
    }
}

}  // namespace
}  // namespace tracelet
