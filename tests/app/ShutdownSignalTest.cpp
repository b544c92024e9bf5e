#include "AppTestHelpers.h"
#include "MainWindowFixture.h"
#include "ToolPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

namespace tracelet {
namespace {

// One of the signal sets in /proc/<pid>/status ("SigCgt", "SigIgn"): bit n - 1 is signal n.
std::uint64_t SignalSet(qint64 pid, const QByteArray& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
        }
    }
    return 0;
}

bool Holds(std::uint64_t set, int signalNumber) {
    return (set >> (signalNumber - 1) & 1U) != 0;
}

// A logout (SIGHUP), `kill` (SIGTERM) or Ctrl+C in the starting shell ends the real program as
// File > Exit does: it exits normally with config.dat and tracelet.ini written, also when the
// signal comes twice at once. It runs from a
// copy of its folder, where config.dat goes beside it as in the build tree.
TEST(ShutdownSignalTest, TermHangUpAndInterruptEndTheWindowAsExitDoes) {
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(number);
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString bin = scratch.filePath("bin");
        ASSERT_TRUE(QDir().mkpath(bin));
        const QString executable = QDir(bin).filePath("tracelet");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(testing::ToolPath("tracelet")), executable));

        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", scratch.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
        window.setProcessEnvironment(environment);
        window.start(executable, {});
        ASSERT_TRUE(window.waitForStarted(30000)) << window.errorString().toStdString();
        const qint64 pid = window.processId();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Holds(SignalSet(pid, "SigCgt"), number); }, 30000))
            << "the window never took the signal over";
        EXPECT_TRUE(Holds(SignalSet(pid, "SigIgn"), SIGPIPE)) << "a reader that left kills it";

        // Twice at once, as timeout(1) sends it to the program and to its group: one request.
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), number), 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), number), 0);
        ASSERT_TRUE(window.waitForFinished(60000));
        EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();
        EXPECT_GE(QFileInfo(QDir(bin).filePath("config.dat")).size(), 140);
        EXPECT_TRUE(QFileInfo::exists(scratch.filePath("config/tracelet/tracelet.ini")));
    }
}

// What a signal does while a run is recorded with the protocol help in front: every window
// closes, and the program ends as File > Exit ends it.
TEST_F(MainWindowTest, ClosingAllWindowsEndsAsExitDoes) {
    Start();
    StartDemoRun();
    const QString recording = folder.filePath("run.csv");
    dialogs.QueueFileAnswer(recording);
    Action("Record1")->trigger();
    ASSERT_TRUE(PointsArrive());

    WhenModalIsUp([this] { program->CloseAllWindows(); });
    Action("CommunicationProcole1")->trigger();  // returns once the help window closed

    EXPECT_FALSE(program->ProtocolForm().isVisible());
    EXPECT_FALSE(Window().isVisible());
    EXPECT_FALSE(program->run.IsRunning());
    EXPECT_GT(ReadFile(recording).count('\n'), 20) << "the recording is committed";
    EXPECT_GE(ReadFile(SettingsPath()).size(), 140);
    EXPECT_TRUE(QFileInfo::exists(MeasureSettingsPath()));
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(", ").toStdString();
}

}  // namespace
}  // namespace tracelet
