#include "CliStepResponse.h"
#include "ExtensionFrames.h"
#include "QemuBoard.h"
#include "StepResponseOverLine.h"
#include "symbols/ElfVariables.h"
#include "symbols/VariableLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tracelet::target::extension {
namespace {

using tracelet::ElfVariables;
using tracelet::FindVariables;
using tracelet::ReadElfVariables;

using namespace std::chrono_literals;
using testing::QemuBoard;

// The address of a variable, from the firmware's ELF file as the program reads it; 0 when missing.
std::uint32_t AddressOf(const ElfVariables& elf, std::string_view name) {
    const std::vector<std::size_t> rows = FindVariables(elf.Variables, name);
    return rows.size() == 1 ? static_cast<std::uint32_t>(elf.Variables[rows[0]].Address) : 0;
}

class CortexM3Extension : public ::testing::TestWithParam<LinkMode> {};

INSTANTIATE_TEST_SUITE_P(Modes, CortexM3Extension,
                         ::testing::Values(LinkMode::Checksum, LinkMode::Crc16),
                         [](const auto& info) {
                             return info.param == LinkMode::Crc16 ? "Crc16" : "Checksum";
                         });

// The fast board samples its control loop at 20 kHz into its recorder while the line carries
// about one frame in sixteen: the burst shows every monitor call of the step response.
TEST_P(CortexM3Extension, RecordsTheStepResponseAtTheInterruptRate) {
    const std::string elf = TRACELET_FIRMWARE_M3_FAST_ELF;
    if (elf.empty()) {
        GTEST_SKIP() << "needs arm-none-eabi-gcc and qemu-system-arm (scripts/setup installs them)";
    }
    const ElfVariables variables = ReadElfVariables(elf);
    ASSERT_EQ(variables.Error, "");
    const std::uint32_t setpoint = AddressOf(variables, "demo_setpoint");
    const std::uint32_t response = AddressOf(variables, "demo_response");
    ASSERT_NE(setpoint, 0u);
    ASSERT_NE(response, 0u);

    QemuBoard board(TRACELET_QEMU, elf);
    ASSERT_EQ(board.Error(), "");
    ASSERT_TRUE(board.WaitUntilSettled(10s)) << "the board sends too little";
    ExpectStepResponseOverLine(board.DevicePath(), GetParam(), setpoint, response, 50'000, 2000,
                               200);
}

// The same step response as a user of tracelet-cli sees it: the variables named from the fast
// image's ELF file, the burst written to a file.
TEST_P(CortexM3Extension, TheCliRecordsTheStepResponseAtTheInterruptRate) {
    const std::string elf = TRACELET_FIRMWARE_M3_FAST_ELF;
    if (elf.empty()) {
        GTEST_SKIP() << "needs arm-none-eabi-gcc and qemu-system-arm (scripts/setup installs them)";
    }
    QemuBoard board(TRACELET_QEMU, elf);
    ASSERT_EQ(board.Error(), "");
    ASSERT_TRUE(board.WaitUntilSettled(10s)) << "the board sends too little";
    cli::ExpectCliRecordsTheStepResponse(QString::fromStdString(board.DevicePath()),
                                         QString::fromStdString(elf), GetParam(), 50'000, 2000, 200,
                                         cli::StepBy::RecordWrite);
}

}  // namespace
}  // namespace tracelet::target::extension
