/*
 * Tests exact-name lookup and name suggestions over a listing of ten rows. FindVariables returns
 * every index whose name matches exactly, case-sensitively, and never the "[...]" rest row.
 * ClosestNames returns suggestions best first and limited to the count asked for. It suggests a
 * duplicated name once and never a rest row.
 */
#include "symbols/VariableLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tracelet {
namespace {

// Indices: 0 motor.speed, 1 motor.current, 2 temperature, 3 and 4 flags, 5 samples, 6 samples[0],
// 7 state.pid.kp, 8 Speed, 9 samples[...].
std::vector<Variable> Listing() {
    std::vector<Variable> variables;
    for (const char* name : {"motor.speed", "motor.current", "temperature", "flags", "flags",
                             "samples", "samples[0]", "state.pid.kp", "Speed"}) {
        Variable variable;
        variable.Name = name;
        variables.push_back(variable);
    }
    Variable rest;
    rest.Name = "samples[...]";
    rest.MoreCount = 500;
    variables.push_back(rest);
    return variables;
}

TEST(VariableLookup, FindsEveryRowOfExactlyThatName) {
    const auto variables = Listing();
    EXPECT_EQ(FindVariables(variables, "flags"), (std::vector<std::size_t>{3, 4}));
    EXPECT_EQ(FindVariables(variables, "temperature"), (std::vector<std::size_t>{2}));
    EXPECT_TRUE(FindVariables(variables, "speed").empty());  // case matters, as in C
    // A rest row is not found even by its exact name.
    EXPECT_TRUE(FindVariables(variables, "samples[...]").empty());
}

TEST(VariableLookup, SuggestsTheClosestNamesBestFirst) {
    const auto variables = Listing();
    struct Case {
        const char* name;
        const char* best;
    };
    const Case cases[] = {
        {"speed", "Speed"},  // holding the text in any case, the shortest first
        {"tmperature", "temperature"},
        {"motor.sped", "motor.speed"},
        {"pid", "state.pid.kp"},
        {"kq", "state.pid.kp"},  // near the last part of a member name
    };
    for (const Case& c : cases) {
        const auto names = ClosestNames(variables, c.name, 5);
        ASSERT_EQ(names.size(), 5u) << c.name;
        EXPECT_EQ(names.front(), c.best) << c.name;
        // A name listed twice is suggested once; a "[...]" row never.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << c.name;
        EXPECT_EQ(std::count(names.begin(), names.end(), "samples[...]"), 0) << c.name;
    }
    // Asking for 100 gives only the 8 distinct names: nine plain rows less the duplicate flags,
    // with the rest row excluded.
    EXPECT_EQ(ClosestNames(variables, "x", 100).size(), 8u);
    EXPECT_TRUE(ClosestNames({}, "x", 5).empty());
}

}  // namespace
}  // namespace tracelet
