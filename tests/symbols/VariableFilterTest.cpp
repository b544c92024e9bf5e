#include "symbols/VariableFilter.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

std::vector<Variable> Named(std::initializer_list<const char*> names) {
    std::vector<Variable> variables;
    for (const char* name : names) {
        Variable variable;
        variable.Name = name;
        variables.push_back(variable);
    }
    return variables;
}

TEST(VariableFilter, FindsNamesContainingTheTextInAnyLetterCase) {
    const VariableFilter filter(
        Named({"motor.speed", "Motor.Current", "adc[3]", "state.pid.kp", "SPEEDO", "a"}));
    struct Case {
        std::string_view text;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4, 5}},
        {"speed", {0, 4}},
        {"MOTOR.", {0, 1}},
        {"[3]", {2}},
        {"d.k", {3}},
        {"a", {2, 3, 5}},                  // one hit per name, however many times it holds the text
        {"speedmotor", {}},                // never across two names
        {std::string_view("a\0", 2), {}},  // the separator between names is no character of them
        {"o", {0, 1, 4}},
        {"speedo", {4}},  // the last name, up to its end
        {"speedoo", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filter.Matching(c.text), c.expected) << "'" << c.text << "'";
    }
}

TEST(VariableFilter, AnEmptyListingMatchesNothing) {
    const VariableFilter filter({});
    EXPECT_TRUE(filter.Matching("").empty());
    EXPECT_TRUE(filter.Matching("x").empty());
}

}  // namespace
}  // namespace tracelet
