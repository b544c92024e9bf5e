#include "symbols/ElfVariables.h"
#include "symbols/VariableLookup.h"
#include "target/DemoMemory.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tracelet::target {
namespace {

// The ELF file shipped for DEMO names each variable at the address the simulated target serves
// it from, so a variable picked by name reads what the map says.
TEST(DemoElf, NamesEveryVariableAtItsAddressInTheMap) {
    const ElfVariables elf = ReadElfVariables(TRACELET_DEMO_ELF);
    ASSERT_EQ(elf.Error, "");
    const struct {
        std::string_view name;
        std::uint32_t address;
        std::uint64_t size;
    } expected[] = {
        {"sine", DemoMemory::kSineAddress, 2},
        {"square", DemoMemory::kSquareAddress, 2},
        {"sawtooth", DemoMemory::kSawtoothAddress, 2},
        {"noise", DemoMemory::kNoiseAddress, 2},
        {"counter", DemoMemory::kCounterAddress, 2},
        {"cosine", DemoMemory::kCosineAddress, 2},
        {"demo_sweep", DemoMemory::kSweepAddress, 4},
        {"demo_position", DemoMemory::kPositionAddress, 4},
        {"demo_setpoint", DemoMemory::kSetpointAddress, 2},
        {"demo_response", DemoMemory::kResponseAddress, 2},
    };
    for (const auto& [name, address, size] : expected) {
        const auto rows = FindVariables(elf.Variables, name);
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(elf.Variables[rows[0]].Address, address) << name;
        EXPECT_EQ(elf.Variables[rows[0]].Size, size) << name;
    }
}

}  // namespace
}  // namespace tracelet::target
