#include "StopSignals.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace tracelet::cli {
namespace {

// The output's temporary file, and SIGINT twice: the first asks to finish, the second ends the
// process at once, right after the commit's rename when `committed`.
void SecondSigint(const std::filesystem::path& folder, bool committed, int status) {
    const std::filesystem::path target = folder / "run.csv";
    const std::filesystem::path temporary = folder / "run.csv.x1y2z3.part";
    std::ofstream(target) << "previous";
    std::ofstream(temporary) << "new";
    StopSignals stop;
    stop.RemoveOnAbort(temporary);
    stop.ExitWithOnceCommitted(target, status);
    if (committed) {
        std::filesystem::rename(temporary, target);
    }
    std::raise(SIGINT);
    std::raise(SIGINT);
}

// A second signal ends the tool at once. Its status says which file the user has: 128 + N only
// while the previous file is still in place; once the new, complete output has replaced it, the
// status the work had (0, or 1 for a capture that lost its device).
TEST(StopSignalsDeathTest, ASecondSignalSaysWhetherTheOutputWasCommitted) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    EXPECT_EXIT(SecondSigint(folder, true, 0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(SecondSigint(folder, true, 1), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(SecondSigint(folder, false, 0), ::testing::ExitedWithCode(128 + SIGINT), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "run.csv.x1y2z3.part"));
}

}  // namespace
}  // namespace tracelet::cli
