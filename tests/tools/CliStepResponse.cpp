/*
 * Drives the built tracelet-cli against a target on a serial device through target-info, write and
 * record, and checks the burst the record command saves. When the step comes from a second
 * program, SetpointStepper opens the same device and sends WRITE frames from a background thread.
 * It is created only after record has printed that it is armed, and destroyed once record has
 * finished. ReadBurstRows turns the saved .csv into rows. The test checks those rows against the
 * trigger position, the target's sample period and the first-order law response += (setpoint -
 * response) / 16.
 */
#include "CliStepResponse.h"

#include "CliProcess.h"

#include "acquisition/TargetFrames.h"
#include "symbols/ElfVariables.h"
#include "symbols/VariableLookup.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace tracelet::cli {

namespace {

using namespace std::chrono_literals;

// Another program on the same line, as a tuning tool would be: it steps the setpoint up and down
// with WRITE commands until it is stopped, and never reads, so every reply stays the tool's.
// The line's writes are whole frames, so they never split one of the tool's.
class SetpointStepper {
  public:
    // Opens the device write-only. If the open fails, fd_ is -1, so the thread's first write fails
    // and the thread ends; IsOpen lets the caller assert on it.
    SetpointStepper(const QString& device, std::uint32_t setpoint, LinkMode mode)
        : fd_(::open(device.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY)) {
        // Builds the bytes of a 2-byte WRITE of `value` to the setpoint's address. The bytes are
        // copied out of the CommandFrame, so the thread owns its own frames.
        const auto frame = [&](std::uint32_t value) {
            const CommandFrame command = WriteCommand(setpoint, 2, value, mode);
            return std::vector<std::uint8_t>(command.View().begin(), command.View().end());
        };
        // Sends 1000, then 0, with 100 ms after each, so one up-down cycle takes about 200 ms. The
        // stop token is checked only before each pair, so stopping can wait through both sleeps.
        stepper_ = std::jthread([this, high = frame(1000), low = frame(0)](std::stop_token stop) {
            while (!stop.stop_requested()) {
                for (const auto* step : {&high, &low}) {
                    // Any failed write ends the thread. The destructor still joins it.
                    if (::write(fd_, step->data(), step->size()) < 0) {
                        return;
                    }
                    std::this_thread::sleep_for(100ms);
                }
            }
        });
    }
    // The thread is stopped and joined before the descriptor is closed, so it never writes to a
    // closed or reused descriptor.
    ~SetpointStepper() {
        stepper_.request_stop();
        stepper_.join();
        ::close(fd_);
    }
    SetpointStepper(const SetpointStepper&) = delete;
    SetpointStepper& operator=(const SetpointStepper&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

  private:
    int fd_;
    std::jthread stepper_;
};

// One burst sample: time in seconds, then channel 1 (demo_setpoint) and channel 2 (demo_response)
// as integers.
struct Row {
    double time = 0;
    int setpoint = 0;
    int response = 0;
};

// The rows of a recorded burst's .csv: sample number, time, then the channels' words.
std::vector<Row> ReadBurstRows(const QString& path) {
    std::vector<Row> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return rows;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Skips the header line. It stops at the first empty line, which the file's trailing newline
    // always produces at the end.
    for (qsizetype i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        // Column 0 must count 0, 1, 2, and so on. A row that breaks the count, or has fewer than
        // four cells, ends the read with a failure.
        if (cells.size() < 4 || cells[0].toLongLong() != i - 1) {
            ADD_FAILURE() << "row " << i << " reads '" << lines[i].toStdString() << "'";
            break;
        }
        rows.push_back({cells[1].toDouble(), cells[2].toInt(), cells[3].toInt()});
    }
    return rows;
}

}  // namespace

void ExpectCliRecordsTheStepResponse(const QString& device, const QString& elf, LinkMode mode,
                                     std::uint32_t periodNs, int samples, int pre, StepBy step) {
    // The port and link-mode arguments, appended to every tool run so that each one talks to the
    // same line in the same framing.
    const QStringList line = {"--port", device, "--mode",
                              mode == LinkMode::Crc16 ? "crc16" : "sum"};

    const Outcome info = RunCli(QStringList{"target-info"} + line);
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    // For example, a periodNs of 250000 expects "period: 250000 ns (4000 Hz)".
    EXPECT_EQ(info.out, QStringLiteral("version: 1\nfeatures: write record\ncapacity: 4096 "
                                       "samples\nperiod: %1 ns (%2 Hz)\n")
                            .arg(periodNs)
                            .arg(1e9 / periodNs)
                            .toLatin1());

    // Starts the setpoint at 0, so the trigger's rising edge through 500 can only come from the
    // step to 1000.
    const Outcome written = RunCli(QStringList{"write", "--elf", elf, "demo_setpoint=0"} + line);
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_EQ(written.out, "read back 0x0000 (0)\n");

    const ElfVariables variables = ReadElfVariables(elf.toStdString());
    const std::vector<std::size_t> found = FindVariables(variables.Variables, "demo_setpoint");
    ASSERT_EQ(found.size(), 1u) << variables.Error;
    // The raw address is needed by SetpointStepper, which builds WRITE frames without the ELF
    // file.
    const auto setpoint = static_cast<std::uint32_t>(variables.Variables[found[0]].Address);

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("step.csv"));
    QProcess record;
    // Makes waitForReadyRead wake on stderr, where record prints its progress lines such as the
    // armed line.
    record.setReadChannel(QProcess::StandardError);
    QStringList arguments{"record",
                          "--elf",
                          elf,
                          "--addr",
                          "demo_setpoint,demo_response",
                          "--samples",
                          QString::number(samples),
                          "--pre",
                          QString::number(pre),
                          "--trigger",
                          "CH1:rising:500",
                          "--timeout",
                          "60",
                          "--out",
                          out};
    if (step == StepBy::RecordWrite) {
        arguments << "--write"
                  << "demo_setpoint=1000";
    }
    record.start(Tool("tracelet-cli"), arguments + line);
    QByteArray err;
    if (step == StepBy::RecordWrite) {
        ASSERT_TRUE(record.waitForFinished(120000));
    } else {
        // The line's first bytes are the tool's: opening the port purges what waits on it, and
        // a frame cut there would shift the target's receiver off the frames that follow.
        while (!err.contains("tracelet-cli: armed\n") && record.waitForReadyRead(60000)) {
            err += record.readAllStandardError();
        }
        ASSERT_TRUE(err.contains("tracelet-cli: armed\n")) << err.toStdString();
        // The stepper lives until the end of this block, so it writes only while record runs. Its
        // destructor stops the writes once record has finished.
        const SetpointStepper stepper(device, setpoint, mode);
        ASSERT_TRUE(stepper.IsOpen()) << device.toStdString();
        ASSERT_TRUE(record.waitForFinished(120000));
    }
    err += record.readAllStandardError();
    if (step == StepBy::RecordWrite) {
        EXPECT_TRUE(
            err.contains("tracelet-cli: armed\ntracelet-cli: wrote demo_setpoint, read "
                         "back 0x03E8 (1000)\n"))
            << err.toStdString();
    }
    ASSERT_EQ(record.exitCode(), 0) << err.toStdString();
    // For example, 2000 samples with a pre of 200 expects "burst of 2000 samples, trigger at
    // sample 200, divider 1".
    EXPECT_TRUE(err.contains(QStringLiteral("burst of %1 samples, trigger at sample %2, divider 1")
                                 .arg(samples)
                                 .arg(pre)
                                 .toLatin1()))
        << err.toStdString();

    const std::vector<Row> rows = ReadBurstRows(out);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(samples));
    // Sample pre-1 below the level and sample pre at 1000 put the edge through 500 exactly at
    // index pre.
    EXPECT_LT(rows[pre - 1].setpoint, 500);
    EXPECT_EQ(rows[pre].setpoint, 1000);
    const double period = periodNs * 1e-9;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& before = rows[i - 1];
        // Integer division truncates toward zero. A rise from response 0 with setpoint 1000 gives
        // 0 + 62 = 62, then 62 + 938/16 = 120. A fall from 1000 to a setpoint of 0 gives 1000 - 62
        // = 938.
        ASSERT_EQ(rows[i].response, before.response + (before.setpoint - before.response) / 16)
            << "sample " << i;
        // The tolerance is a thousandth of a period. At 250000 ns, sample 4 must lie at 0.001 s ±
        // 2.5e-7 s.
        ASSERT_NEAR(rows[i].time, i * period, period * 1e-3) << "sample " << i;
    }
}

}  // namespace tracelet::cli
