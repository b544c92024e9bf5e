#include "symbols/ElfVariables.h"
#include "symbols/VariableLookup.h"
#include "target/DemoMemory.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace tracelet::target {
namespace {

// The ELF file shipped for DEMO names each variable at the address the simulated target serves
// it from, so a variable picked by name reads what the map says.
TEST(DemoElf, NamesEveryVariableAtItsAddressInTheMap) {
    const ElfVariables elf = ReadElfVariables(TRACELET_DEMO_ELF);
    ASSERT_EQ(elf.Error, "");
    const std::pair<std::string_view, std::uint32_t> expected[] = {
        {"sine", DemoMemory::kSineAddress},
        {"square", DemoMemory::kSquareAddress},
        {"sawtooth", DemoMemory::kSawtoothAddress},
        {"noise", DemoMemory::kNoiseAddress},
        {"counter", DemoMemory::kCounterAddress},
        {"demo_setpoint", DemoMemory::kSetpointAddress},
        {"demo_response", DemoMemory::kResponseAddress},
    };
    for (const auto& [name, address] : expected) {
        const auto rows = FindVariables(elf.Variables, name);
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(elf.Variables[rows[0]].Address, address) << name;
        EXPECT_EQ(elf.Variables[rows[0]].Size, 2u) << name;
    }
}

}  // namespace
}  // namespace tracelet::target
