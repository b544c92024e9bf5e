#include "CliOptions.h"
#include "ToolPath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet::cli {
namespace {

QStringList Split(const char* text) {
    return QString::fromLatin1(text).split(u' ');
}

TEST(CliOptions, ReadsACaptureCommand) {
    const Command command =
        ParseCommandLine(Split("capture --port COM3 --baud 115200 --parity even --stop-bits 2 "
                               "--mode crc16 --addr 20000000,,1f --frames 10 --out x.dat"));
    const auto* capture = std::get_if<CaptureOptions>(&command);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->Port.PortNumber, 3);
    EXPECT_TRUE(capture->Port.DevicePath.isEmpty());
    EXPECT_EQ(capture->Port.BaudRate, 115200);
    EXPECT_EQ(capture->Port.Parity, 2);
    EXPECT_EQ(capture->Port.StopBits, 2);
    EXPECT_EQ(capture->Mode, LinkMode::Crc16);
    EXPECT_EQ(capture->Channels[0].Address, 0x20000000u);
    EXPECT_EQ(capture->Channels[2].Address, 0x1Fu);
    const std::int32_t enabled[] = {1, 0, 1, 0};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(capture->Channels[c].Enabled, enabled[c]) << c;
    }
    EXPECT_EQ(capture->Frames, 10u);
    EXPECT_EQ(capture->ScreenWidth, 0u);
}

TEST(CliOptions, RefusesBadCommandLines) {
    const char* refused[] = {
        "",
        "capture --port DEMO --addr 1 --out x.dat",
        "capture --port DEMO --addr 1 --frames 5 --seconds 1 --out x.dat",
        "capture --port DEMO --addr 1 --frames 1500001 --out x.dat",
        "capture --port DEMO --addr 1 --frames 0 --out x.dat",
        "capture --port DEMO --addr 12G4 --frames 5 --out x.dat",
        "capture --port DEMO --addr 123456789 --frames 5 --out x.dat",
        "capture --port DEMO --addr 1,2,3,4,5 --frames 5 --out x.dat",
        "capture --port DEMO --addr 1 --frames 5 --parity mark --out x.dat",
        "capture --port COM0 --addr 1 --frames 5 --out x.dat",
        "capture --port DEMO --addr 1 --frames 5 --out",
        "capture --port DEMO --addr 1 --frames 5 --out x.txt",
        "capture --port DEMO --addr 1 --frames 5 --out dat",
        "capture --port DEMO --addr 1 --seconds 0 --out x.dat",
        "capture --port DEMO --addr 1 --seconds 2000001 --out x.dat",
        "convert in.dat out.txt",
        "convert only-one.dat",
        "info",
        "frobnicate",
    };
    for (const char* line : refused) {
        const QStringList args = QString(line).isEmpty() ? QStringList{} : Split(line);
        EXPECT_TRUE(std::holds_alternative<UsageError>(ParseCommandLine(args))) << line;
    }
}

QString Tool(const char* name) {
    return QString::fromStdString(testing::ToolPath(name));
}

struct Outcome {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

Outcome RunCli(const QStringList& args, int timeoutMs = 60000) {
    QProcess process;
    process.start(Tool("tracelet-cli"), args);
    process.waitForFinished(timeoutMs);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The first CSV column after X holds CH1; with CH1 on the target's frame counter, every row must
// be the previous one plus one. Frames have no header: the target may be mid-frame when RUN
// purges the port, so the first few rows may be a chance match across a frame boundary.
void ExpectContinuousCounter(const QString& csvPath, int expectedRows) {
    QFile file(csvPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), expectedRows + 1);  // the header row
    int previous = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(',');
        ASSERT_GE(fields.size(), 5);
        EXPECT_EQ(fields[0].toLongLong(), i - 1);
        const int counter = static_cast<std::uint16_t>(fields[1].toInt());
        if (previous >= 0 && i > 3) {
            ASSERT_EQ(counter, (previous + 1) % 65536) << "row " << i;
        }
        previous = counter;
    }
}

TEST(CliEndToEnd, CapturesFromTheSimulatedTargetOnAPseudoTerminal) {
    QProcess target;
    target.start(Tool("tracelet-target"), {QStringLiteral("--baud"), QStringLiteral("115200")});
    ASSERT_TRUE(target.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(target.readLine()).trimmed();
    ASSERT_FALSE(device.isEmpty());
    QTemporaryDir dir;
    for (const char* mode : {"sum", "crc16"}) {
        const QString out = dir.filePath(QStringLiteral("capture-%1.csv").arg(mode));
        const Outcome outcome =
            RunCli({"capture", "--port", device, "--baud", "115200", "--mode", mode, "--addr",
                    "20000008,20000000", "--frames", "1500", "--out", out});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        ExpectContinuousCounter(out, 1500);
    }
    target.terminate();
    target.waitForFinished(5000);
}

TEST(CliEndToEnd, DemoCaptureConvertsAndDescribes) {
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("demo.dat"));
    Outcome outcome =
        RunCli({"capture", "--port", "DEMO", "--baud", "625000", "--addr", "20000008,,20000000",
                "--frames", "300", "--screen-width", "100", "--out", capture});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_EQ(QFileInfo(capture).size(), 132 + 8 * 400);

    outcome = RunCli({"info", capture});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.out.contains("points: 400")) << outcome.out.constData();
    EXPECT_TRUE(outcome.out.contains("address 20000008  enabled"));
    EXPECT_TRUE(outcome.out.contains("CH2: title \"CH2\"  address 00000000  disabled"));

    const QString csv = dir.filePath(QStringLiteral("demo.csv"));
    ASSERT_EQ(RunCli({"convert", capture, csv}).exitCode, 0);
    const QString mdt = dir.filePath(QStringLiteral("demo.mdt"));
    ASSERT_EQ(RunCli({"convert", capture, mdt}).exitCode, 0);
    EXPECT_EQ(QFileInfo(mdt).size(), 4 + 8 * 400);
}

TEST(CliEndToEnd, FailuresGiveTheirExitCodes) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.dat"));
    Outcome outcome = RunCli({"capture", "--port", "/dev/tracelet-missing", "--addr", "1",
                              "--frames", "5", "--out", out});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("Open /dev/tracelet-missing Err!"));
    EXPECT_FALSE(QFile::exists(out));

    QFile bad(dir.filePath(QStringLiteral("bad.dat")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x05\x00\x00\x00\x00", 5);
    bad.close();
    outcome = RunCli({"info", bad.fileName()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("Invalid file"));

    EXPECT_EQ(RunCli({"capture", "--port", "DEMO"}).exitCode, 2);
    outcome = RunCli({"convert", bad.fileName(), dir.filePath(QStringLiteral("out.txt"))});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains("usage:")) << outcome.err.constData();
}

}  // namespace
}  // namespace tracelet::cli
