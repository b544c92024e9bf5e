#include "CliProcess.h"
#include "FileSizeLimit.h"
#include "PseudoTerminal.h"

#include "acquisition/LinkProtocol.h"
#include "files/CaptureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

namespace tracelet::cli {
namespace {

using namespace std::chrono_literals;

// Channel 1 reads the simulated target's frame counter.
QStringList DemoCapture(const QStringList& limit, const QString& out) {
    return QStringList{"capture", "--port", "DEMO", "--baud", "625000", "--addr", "20000008"} +
           limit + QStringList{"--out", out};
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString PartFile(const QString& folder) {
    const QStringList parts = QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files);
    return parts.size() == 1 ? QDir(folder).filePath(parts.front()) : QString();
}

// One checksum-mode frame as the target sends it. The decoder tests a frame when the byte after
// it arrives, so a test that ends its frames sends one more byte.
QByteArray Frame(std::array<std::int16_t, 4> samples) {
    std::uint8_t bytes[9];
    for (int c = 0; c < 4; ++c) {
        bytes[2 * c] = static_cast<std::uint8_t>(samples[c] & 0xFF);
        bytes[2 * c + 1] = static_cast<std::uint8_t>((samples[c] >> 8) & 0xFF);
    }
    bytes[8] = Sum8(bytes, 8);
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Starts a capture from a pseudo-terminal whose far end is the test, and waits until the tool
// has sent the address frame and emptied the line, so frames sent from then on all arrive.
void StartOnSilentLine(QProcess& cli, testing::PseudoTerminal& pty, const QStringList& tail) {
    // The tool must not inherit the test's end of the line, or closing it would not unplug the
    // device.
    cli.setChildProcessModifier([] {
        for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    });
    cli.start(Tool("tracelet-cli"),
              QStringList{"capture", "--port", pty.SlavePath(), "--baud", "115200", "--addr",
                          "20000000,20000002,20000004,20000006"} +
                  tail);
    ASSERT_EQ(pty.ReceiveAtLeast(17, 20s).size(), 17);
    QTest::qWait(300);
}

// The handler runs when the signal is taken off the pending set.
bool SignalPending(qint64 pid, int signalNumber) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ull << (signalNumber - 1);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
            if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) {
                return true;
            }
        }
    }
    return false;
}

TEST(CliCapture, SignalsEndTheCaptureWithEveryFrameReceived) {
    struct Case {
        int signalNumber;
        const char* name;
        const char* output;
    };
    const Case cases[] = {
        {SIGINT, "SIGINT", "run.csv"},
        {SIGTERM, "SIGTERM", "run.dat"},
        {SIGHUP, "SIGHUP", "run.mdt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString out = dir.filePath(QString::fromLatin1(c.output));
        QProcess cli;
        cli.start(Tool("tracelet-cli"), DemoCapture({"--seconds", "600"}, out));
        ASSERT_TRUE(WaitForPartFile(dir.path()));
        QTest::qWait(2000);

        ::kill(static_cast<pid_t>(cli.processId()), c.signalNumber);

        ASSERT_TRUE(cli.waitForFinished(30000));
        const QByteArray err = cli.readAllStandardError();
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 0) << err.constData();
        EXPECT_TRUE(err.contains(QByteArray("; interrupted by ") + c.name)) << err.constData();
        const std::vector<std::int16_t> values = ReadChannel1(out);
        EXPECT_GE(values.size(), 500u);
        // Every frame the summary counts is in the file, and none is missing in between.
        EXPECT_TRUE(err.startsWith(QByteArray::number(values.size()) + " frames, "))
            << err.constData();
        ExpectContinuousCounter(values);
        EXPECT_EQ(FilesIn(dir.path()), QStringList{QString::fromLatin1(c.output)});
    }
}

// Standard error is a full pipe, so once the first SIGINT has ended the capture the tool blocks
// on its summary line, before the output is written; the second SIGINT must end it there, with
// the previous file untouched and the unfinished one removed.
TEST(CliCapture, SecondSigintAbortsAtOnce) {
    int blocked[2];
    ASSERT_EQ(::pipe2(blocked, O_CLOEXEC | O_NONBLOCK), 0);
    const std::string filler(4096, 'x');
    while (::write(blocked[1], filler.data(), filler.size()) > 0) {
    }
    ::fcntl(blocked[1], F_SETFL, 0);  // the tool's writes wait instead of failing

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("run.dat"));
    WriteFile(out, "previous");
    QProcess cli;
    cli.setChildProcessModifier([fd = blocked[1]] { ::dup2(fd, STDERR_FILENO); });
    cli.start(Tool("tracelet-cli"), DemoCapture({"--seconds", "600"}, out));
    ASSERT_TRUE(WaitForPartFile(dir.path()));
    QTest::qWait(500);
    const auto pid = static_cast<pid_t>(cli.processId());

    ::kill(pid, SIGINT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !SignalPending(pid, SIGINT); }, 10000));
    QTest::qWait(300);  // a second Ctrl+C comes a moment later; at once it is the same request
    ::kill(pid, SIGINT);

    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 130);
    EXPECT_EQ(ReadFile(out), "previous");
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"run.dat"});
    ::close(blocked[0]);
    ::close(blocked[1]);
}

// A line that falls silent (with --idle-timeout) or goes away ends the capture short of its
// frame count: the output holds what came, and the exit status says the work failed.
TEST(CliCapture, SilentOrLostLineEndsTheCaptureWithWhatCame) {
    struct Case {
        const char* name;
        QStringList options;
        bool unplug;
        QByteArray ending;
    };
    const Case cases[] = {
        {"silent", {"--idle-timeout", "1"}, false, "; no data for 1 s\n"},
        {"unplugged", {}, true, "; device lost\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PseudoTerminal pty;
        ASSERT_TRUE(pty.IsValid());
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("short.dat"));
        QProcess cli;
        StartOnSilentLine(cli, pty, QStringList{"--frames", "100", "--out", out} + c.options);
        pty.Send(Frame({1, -1, 100, 7}) + Frame({2, -2, 200, 7}) + Frame({3, -3, 300, 7}) +
                 QByteArray(1, '\0'));
        if (c.unplug) {
            QTest::qWait(500);  // many poll ticks: the frames are in
            pty.CloseMaster();
        }

        ASSERT_TRUE(cli.waitForFinished(20000));
        const QByteArray err = cli.readAllStandardError();
        EXPECT_EQ(cli.exitCode(), 1);
        EXPECT_TRUE(err.contains("3 frames, 0 failed frame tests")) << err.constData();
        EXPECT_TRUE(err.endsWith(c.ending)) << err.constData();
        const auto contents = ParseCaptureFile(ReadFile(out));
        ASSERT_TRUE(contents.has_value());
        EXPECT_EQ(contents->Channels[0].Samples, (std::vector<std::int16_t>{1, 2, 3}));
        EXPECT_EQ(contents->Channels[2].Samples, (std::vector<std::int16_t>{100, 200, 300}));
    }
}

// Without --idle-timeout a capture short of its frame count waits on a silent line; SIGINT
// still ends it with the frames that came.
TEST(CliCapture, FrameCountOnASilentLineEndsOnSigintWithItsData) {
    testing::PseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("held.csv"));
    QProcess cli;
    StartOnSilentLine(cli, pty, {"--frames", "1000", "--out", out});
    for (std::int16_t i = 1; i <= 5; ++i) {
        pty.Send(Frame({i, 0, 0, static_cast<std::int16_t>(-i)}));
    }
    pty.Send(QByteArray(1, '\0'));
    // The rows reach the streamed file within a flush.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ReadFile(PartFile(dir.path())).count('\n') == 6; }, 10000));

    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);

    ASSERT_TRUE(cli.waitForFinished(10000));
    const QByteArray err = cli.readAllStandardError();
    EXPECT_EQ(cli.exitCode(), 0) << err.constData();
    EXPECT_TRUE(err.startsWith("5 frames, ")) << err.constData();
    EXPECT_EQ(ReadFile(out),
              "x,CH1 (20000000),CH2 (20000002),CH3 (20000004),CH4 (20000006)\n"
              "0,1,0,0,-1\n1,2,0,0,-2\n2,3,0,0,-3\n"
              "3,4,0,0,-4\n4,5,0,0,-5\n");
}

// A streamed .csv reaches the disk while the capture runs: a crash keeps what was flushed, and
// the previous file at the output path stays as it was.
TEST(CliCapture, CrashKeepsTheFlushedRows) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("run.csv"));
    WriteFile(out, "previous");
    QProcess cli;
    cli.start(Tool("tracelet-cli"), DemoCapture({"--seconds", "600"}, out));
    ASSERT_TRUE(WaitForPartFile(dir.path()));
    const QString part = PartFile(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(part).count('\n') > 1000; }, 20000));

    ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
    ASSERT_TRUE(cli.waitForFinished(10000));

    EXPECT_EQ(ReadFile(out), "previous");
    const QString kept = dir.filePath(QStringLiteral("kept.csv"));
    ASSERT_TRUE(QFile::rename(part, kept));
    const std::vector<std::int16_t> values = ReadChannel1(kept);
    EXPECT_GE(values.size(), 1000u);
    ExpectContinuousCounter(values);
}

// A streamed .csv that meets a full disk ends the capture; the rows that reached the disk cannot
// be had again, so they are kept beside the output and the message says where, while the
// previous file at the output path stays as it was.
TEST(CliCapture, FullDiskKeepsTheStreamedRowsAndSaysWhere) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("run.csv"));
    WriteFile(out, "previous");
    QProcess cli;
    {
        testing::FileSizeLimit limit(64 * 1024);  // inherited by the tool
        cli.start(Tool("tracelet-cli"), DemoCapture({"--seconds", "600"}, out));
        ASSERT_TRUE(cli.waitForStarted());
    }

    ASSERT_TRUE(cli.waitForFinished(60000));
    const QByteArray err = cli.readAllStandardError();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1) << err.constData();
    EXPECT_TRUE(err.contains("\nCan't write file " + out.toUtf8())) << err.constData();
    EXPECT_EQ(ReadFile(out), "previous");
    const QByteArray said = "\nThe rows written so far are in ";
    ASSERT_TRUE(err.contains(said)) << err.constData();
    const qsizetype from = err.indexOf(said) + said.size();
    const QString rescue = QString::fromUtf8(err.mid(from, err.indexOf(".\n", from) - from));
    EXPECT_EQ(QFileInfo(rescue).absolutePath(), QFileInfo(out).absolutePath());
    QStringList expectedFiles{QFileInfo(rescue).fileName(), QStringLiteral("run.csv")};
    expectedFiles.sort();
    EXPECT_EQ(FilesIn(dir.path()), expectedFiles);
    // Read as the CSV it is, whatever its name; the disk may have cut its last row.
    QTemporaryDir copy;
    const QString rows = copy.filePath(QStringLiteral("rows.csv"));
    ASSERT_TRUE(QFile::copy(rescue, rows));
    const std::vector<std::int16_t> values = ReadChannel1(rows);
    EXPECT_GE(values.size(), 2000u);
    ExpectContinuousCounter(values);
}

// Rows are written as the frames arrive, not from the ring: a run longer than the ring keeps
// every frame. The simulated target on a pseudo-terminal sends as fast as the tool reads.
TEST(CliCapture, CsvKeepsEveryFrameOfARunLongerThanTheRing) {
    QProcess target;
    target.start(Tool("tracelet-target"), {"--baud", "10000000", "--period-us", "20"});
    ASSERT_TRUE(target.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(target.readLine()).trimmed();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("long.csv"));
    const QStringList line = {"capture", "--port", device,    "--baud",
                              "115200",  "--addr", "20000008"};
    // Until its first address frame the target sends zeros, and at this speed the line holds
    // hundreds of those frames when a capture starts; a short first capture sets the address, so
    // the long one joins the counter's stream.
    ASSERT_EQ(RunCli(line + QStringList{"--frames", "10", "--out", out}).exitCode, 0);
    constexpr int kFrames = 1'500'000 + 20'000;

    const Outcome outcome =
        RunCli(line + QStringList{"--frames", QString::number(kFrames), "--out", out}, 280'000);

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains("frame count reached")) << outcome.err.constData();
    const std::vector<std::int16_t> values = ReadChannel1(out);
    EXPECT_EQ(values.size(), static_cast<std::size_t>(kFrames));
    ExpectContinuousCounter(values);
    target.terminate();
    target.waitForFinished(5000);
}

}  // namespace
}  // namespace tracelet::cli
