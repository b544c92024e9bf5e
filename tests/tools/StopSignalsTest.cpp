#include "StopSignals.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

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
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a moment later, as a user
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

// timeout(1) sends its signal to the tool and to its group, microseconds apart: that is one
// request to finish, not a second one that would abort the output.
TEST(StopSignalsTest, TheSameSignalTwiceAtOnceIsOneRequest) {
    StopSignals stop;
    int requests = 0;
    QObject::connect(&stop, &StopSignals::StopRequested, [&](int number) {
        EXPECT_EQ(number, SIGTERM);
        ++requests;
    });
    std::raise(SIGTERM);
    std::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests > 0; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace tracelet::cli
