#include "CliProcess.h"
#include "CliStepResponse.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace tracelet::cli {
namespace {

class CliOnSimulatedTarget : public ::testing::TestWithParam<LinkMode> {};

// A fast control loop simulated on a slow line: a monitor call every 250 us, a frame on the line
// about every 870 us at 115200 baud.
TEST_P(CliOnSimulatedTarget, RecordsTheStepResponseOfEveryMonitorCall) {
    QProcess target;
    target.start(Tool("tracelet-target"), {"--baud", "115200", "--period-us", "250"});
    ASSERT_TRUE(target.waitForReadyRead(20000));
    const QString device = QString::fromLocal8Bit(target.readLine()).trimmed();
    ExpectCliRecordsTheStepResponse(device, QStringLiteral(TRACELET_DEMO_ELF), GetParam(), 250'000,
                                    2000, 200, StepBy::AnotherProgram);
    target.terminate();
    EXPECT_TRUE(target.waitForFinished(20000));
}

INSTANTIATE_TEST_SUITE_P(BothModes, CliOnSimulatedTarget,
                         ::testing::Values(LinkMode::Checksum, LinkMode::Crc16),
                         [](const auto& info) {
                             return std::string(info.param == LinkMode::Crc16 ? "Crc16"
                                                                              : "Checksum");
                         });

}  // namespace
}  // namespace tracelet::cli
