/*
 * Tests the tool's target-extension commands in two ways: ParseCommandLine on target-info, write
 * and record lines, and the tool's exchange with a target that the test plays over a
 * pseudo-terminal. A CliTargetPeer case calls Start to run the tool on the pty and check its first
 * frames. Describe then answers with Info and Period replies and a live frame. The case checks the
 * command bytes the tool sends, replies, and reads the result with Finish. In looping cases,
 * ReceiveAvailable drains leftovers so the next Start sees only its own frames. Every peer test
 * runs in both link modes.
 */
#include "CliOptions.h"
#include "CliProcess.h"
#include "PeerFrames.h"
#include "PseudoTerminal.h"

#include "acquisition/TargetFrames.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace tracelet::cli {
namespace {

using namespace std::chrono_literals;
using testing::CommandBytes;
using testing::ReplyBytes;
using testing::SampleFrameBytes;

// Splits on single spaces, so test lines must not contain doubled spaces or quoted arguments.
QList<QByteArray> Split(const char* text) {
    return QByteArray(text).split(' ');
}

TEST(CliTargetOptions, ReadsTheExtensionCommands) {
    const auto info = ParseCommandLine(Split("target-info --port COM4 --mode crc16"));
    ASSERT_TRUE(std::holds_alternative<TargetInfoOptions>(info));
    // "COM4" is read as port number 4.
    EXPECT_EQ(std::get<TargetInfoOptions>(info).Port.PortNumber, 4);
    EXPECT_EQ(std::get<TargetInfoOptions>(info).Mode, LinkMode::Crc16);

    struct WriteCase {
        const char* line;
        QString target;
        std::int64_t value;
        std::optional<std::uint8_t> size;
    };
    // The target stays as text: a hex address or a name. The value may be decimal, negative or 0x
    // hex. Size stays empty unless --size is given, and options may come before or after the
    // assignment.
    const WriteCase writes[] = {
        {"write --port DEMO 20000010=4660", "20000010", 4660, {}},
        {"write 2000001c=-5 --size 1 --port DEMO", "2000001c", -5, 1},
        {"write --port DEMO --size 4 100=0xFFFFFFFF", "100", 0xFFFFFFFF, 4},
        {"write --port DEMO --elf fw.elf demo_setpoint=-300", "demo_setpoint", -300, {}},
    };
    for (const WriteCase& c : writes) {
        const auto command = ParseCommandLine(Split(c.line));
        ASSERT_TRUE(std::holds_alternative<WriteOptions>(command)) << c.line;
        const auto& options = std::get<WriteOptions>(command);
        EXPECT_EQ(options.Write.Target, c.target) << c.line;
        EXPECT_EQ(options.Write.Value, c.value) << c.line;
        EXPECT_EQ(options.Size, c.size) << c.line;
    }

    const auto record = ParseCommandLine(
        Split("record --port DEMO --addr 20000000,20000002 --samples 4096 --divider 3 "
              "--trigger ch2:falling:-100 --pre 100 --hysteresis 4 --timeout 2.5 --out b.csv "
              "--write 20000010=0x3E8"));
    ASSERT_TRUE(std::holds_alternative<RecordOptions>(record));
    const auto& options = std::get<RecordOptions>(record);
    EXPECT_EQ(options.Request.Samples, 4096);
    EXPECT_EQ(options.Request.Divider, 3);
    // "ch2" is matched in any case and stored zero-based as 1. A level of -100 fits the signed
    // range, so Unsigned stays false.
    EXPECT_EQ(options.Request.TriggerChannel, 1);
    EXPECT_EQ(options.Request.Edge, RecordEdge::Falling);
    EXPECT_EQ(options.Request.Level, -100);
    EXPECT_FALSE(options.Request.Unsigned);
    EXPECT_EQ(options.Request.PreTrigger, 100);
    EXPECT_EQ(options.Request.Hysteresis, 4);
    EXPECT_EQ(options.TimeoutSeconds, 2.5);
    EXPECT_EQ(options.Channels[1].Address, 0x20000002u);
    // Only two addresses were given, so the third channel is disabled. The --write value 0x3E8 is
    // read as 1000.
    EXPECT_EQ(options.Channels[2].Enabled, 0);
    EXPECT_EQ(options.Format, FileFormat::Csv);
    ASSERT_TRUE(options.Step);
    EXPECT_EQ(options.Step->Target, "20000010");
    EXPECT_EQ(options.Step->Value, 1000);

    // A level above the signed range compares the words as unsigned.
    const auto high = ParseCommandLine(
        Split("record --port DEMO --addr 1 --samples 10 --trigger CH1:either:40000 --out b.dat"));
    ASSERT_TRUE(std::holds_alternative<RecordOptions>(high));
    EXPECT_TRUE(std::get<RecordOptions>(high).Request.Unsigned);
    EXPECT_EQ(std::get<RecordOptions>(high).Request.Edge, RecordEdge::Either);
    EXPECT_EQ(static_cast<std::uint16_t>(std::get<RecordOptions>(high).Request.Level), 40000);
    EXPECT_EQ(std::get<RecordOptions>(high).Request.TriggerChannel, 0);
}

TEST(CliTargetOptions, RefusesBadArguments) {
    // Among the refused lines: a missing port, value or assignment; two assignments; a size of 3;
    // values that do not fit the size; a name without --elf; a nine-digit address; samples of 0 or
    // 65536; a pre equal to samples; a trigger on an unlisted channel or with a bad edge or level;
    // an unknown output suffix; and a --write with no value.
    const char* refused[] = {
        "target-info",
        "target-info --port DEMO extra",
        "target-info --port DEMO --mode fast",
        "write --port DEMO",
        "write --port DEMO 100",
        "write --port DEMO 100=",
        "write --port DEMO =5",
        "write --port DEMO 100=five",
        "write --port DEMO 100=010x",
        "write --port DEMO 100=1 200=2",
        "write 100=1",
        "write --port DEMO --size 3 100=1",
        "write --port DEMO --size 1 100=256",
        "write --port DEMO --size 2 100=-32769",
        "write --port DEMO demo_setpoint=1",
        "write --port DEMO 123456789=1",
        "record --port DEMO --addr 1 --out b.csv",
        "record --port DEMO --samples 10 --out b.csv",
        "record --port DEMO --addr 1 --samples 10",
        "record --addr 1 --samples 10 --out b.csv",
        "record --port DEMO --addr 1 --samples 0 --out b.csv",
        "record --port DEMO --addr 1 --samples 65536 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --divider 0 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --pre 10 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --hysteresis -1 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --timeout 0 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --trigger CH5:rising:0 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --trigger CH1:up:0 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --trigger CH1:rising:65536 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --trigger CH1:rising --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --trigger CH2:rising:0 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --out b.txt",
        "record --port DEMO --addr 12G4 --samples 10 --out b.csv",
        "record --port DEMO --addr 1 --samples 10 --out b.csv --write demo_setpoint=1",
        "record --port DEMO --addr 1 --samples 10 --out b.csv --write 10",
    };
    for (const char* line : refused) {
        EXPECT_TRUE(std::holds_alternative<UsageError>(ParseCommandLine(Split(line)))) << line;
    }
}

// The target, played on a pty byte by byte: every reply is followed by a live frame, as a
// streaming target sends, so the tool's decoder tests it at once.
class CliTargetPeer : public ::testing::TestWithParam<LinkMode> {
  protected:
    void SetUp() override { ASSERT_TRUE(pty.IsValid()); }

    // Starts the tool and reads its address frame and HELLO.
    void Start(const QStringList& args) {
        // The tool's first frame, AddressFrameLength bytes long, is skipped unread. Only the HELLO
        // command after it is compared.
        cli.start(Tool("tracelet-cli"), args + QStringList{"--port", pty.SlavePath(), "--mode",
                                                           IsCrc16(mode) ? "crc16" : "sum"});
        const QByteArray hello = CommandBytes(HelloCommand(mode));
        const auto addressFrame = static_cast<qsizetype>(AddressFrameLength(mode));
        const QByteArray line =
            pty.ReceiveAtLeast(static_cast<std::size_t>(addressFrame + hello.size()), 20s);
        // ReceiveAtLeast may return more than asked, so the exact size check also proves nothing
        // followed the HELLO.
        ASSERT_EQ(line.size(), addressFrame + hello.size());
        EXPECT_EQ(line.mid(addressFrame), hello);
    }

    void Describe(std::uint8_t features = 0x03) {
        // The Info reply says version 1, the given features byte (0x03 prints as "write record")
        // and capacity 0x1000 = 4096 read low byte first. Period 0xC350 = 50000 ns is printed as
        // 20000 Hz.
        pty.Send(ReplyBytes(mode, ReplyCode::Info, {1, features, 0x00, 0x10}) +
                 ReplyBytes(mode, ReplyCode::Period, {0x50, 0xC3, 0, 0}) + Live());
    }

    // One live sample frame with channel 1 set to `value` and the other three channels at 0.
    QByteArray Live(std::int16_t value = 0) { return SampleFrameBytes(mode, {value, 0, 0, 0}); }

    Outcome Finish() {
        EXPECT_TRUE(cli.waitForFinished(30000));
        return {cli.exitCode(), cli.readAllStandardOutput(), cli.readAllStandardError()};
    }

    LinkMode mode = GetParam();
    testing::PseudoTerminal pty;
    QProcess cli;
};

TEST_P(CliTargetPeer, TargetInfoPrintsWhatTheTargetSaid) {
    Start({"target-info"});
    Describe();
    const Outcome outcome = Finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out,
              "version: 1\nfeatures: write record\ncapacity: 4096 samples\n"
              "period: 50000 ns (20000 Hz)\n");
}

TEST_P(CliTargetPeer, TargetInfoOfAPlainTargetSaysItHasNoExtension) {
    Start({"target-info"});
    // Only live frames and no reply, so the tool concludes the firmware has no extension and exits
    // with 1.
    pty.Send(Live() + Live());
    const Outcome outcome = Finish();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.out.isEmpty());
    EXPECT_TRUE(outcome.err.contains("The target did not answer: its firmware has no extension"))
        << outcome.err.toStdString();
}

TEST_P(CliTargetPeer, WritePrintsTheReadBackAndFailsWhenRefusedOrDifferent) {
    struct Case {
        const char* name;
        std::uint8_t status;
        std::uint8_t readBackLow;
        int exitCode;
        const char* message;
    };
    // The read-back's high byte is always 0xFF. A status of 0 with 0xFB matches -5. A status of 1
    // is a refusal. A status of 0 with 0x00 reads 0xFF00, which differs from what was written.
    const Case cases[] = {
        {"done", 0, 0xFB, 0, ""},
        {"refused", 1, 0, 1, "The target refused to write at 0x20000010"},
        {"differs", 0, 0x00, 1, "differs from the value written (0xFFFB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"write", "20000010=-5"});
        Describe();
        // -5 as a 2-byte write goes out as value 0xFFFFFFFB with size 2.
        const QByteArray command = CommandBytes(WriteCommand(0x20000010, 2, 0xFFFFFFFB, mode));
        EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(command.size()), 20s), command);
        pty.Send(ReplyBytes(mode, ReplyCode::Written, {c.status, 2, c.readBackLow, 0xFF, 0, 0}) +
                 Live());
        const Outcome outcome = Finish();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(c.message)) << outcome.err.toStdString();
        if (c.status == 0) {
            EXPECT_EQ(outcome.out, c.exitCode == 0 ? "read back 0xFFFB (65531, -5 signed)\n"
                                                   : "read back 0xFF00 (65280, -256 signed)\n");
        }
        // Drains whatever the tool sent after the reply, so the next case's Start reads only its
        // own frames.
        pty.ReceiveAvailable();
    }
}

QString Fixture(const char* name) {
    return QStringLiteral(TRACELET_SYMBOL_FIXTURES "/") + name;
}

// A name writes the variable whole at its own address; a word row (name:hi) as --addr reads it.
TEST_P(CliTargetPeer, WriteByNameGoesToTheVariableInItsSize) {
    struct Case {
        QStringList args;
        std::uint32_t address;
        std::uint8_t size;
        std::uint32_t value;
    };
    // Addresses and sizes come from the variables fixture. position is 4 bytes, so -70000 goes out
    // as a 32-bit value. position:hi is the word 2 bytes above it. An explicit --size overrides
    // the size, including at the odd raw address 0x404061.
    const Case cases[] = {
        {{"position=-70000"}, 0x00404068, 4, static_cast<std::uint32_t>(-70000)},
        {{"position:hi=7"}, 0x0040406A, 2, 7},
        {{"motors[1].current=0xBEEF"}, 0x0040409E, 2, 0xBEEF},
        {{"adc=3", "--size", "2"}, 0x00404060, 2, 3},
        {{"404061=9", "--size", "1"}, 0x00404061, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        Start(QStringList{"write", "--elf", Fixture("variables")} + c.args);
        Describe();
        const QByteArray command = CommandBytes(WriteCommand(c.address, c.size, c.value, mode));
        EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(command.size()), 20s), command);
        const std::uint32_t v = c.value;
        // The reply is status 0, the size, then the value low byte first, which is the read-back
        // the tool compares with what it wrote.
        pty.Send(
            ReplyBytes(mode, ReplyCode::Written,
                       {0, c.size, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}) +
            Live());
        const Outcome outcome = Finish();
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        pty.ReceiveAvailable();
    }
}

// The port does not exist, so each refusal must come before any attempt to open it. That is why
// stderr may never mention "Open".
TEST(CliTargetWrite, RefusesWhatCannotBeWrittenBeforeOpeningThePort) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
        // Every case uses the variables fixture except the last, which needs hard_cases for a
        // bit-field.
        const char* elf = "variables";
    };
    const Case cases[] = {
        {{"state=1"}, 1, "state is 20 bytes; give --size 1, 2 or 4"},
        {{"adc[1]=1", "--size", "4"},
         1,
         "A write of 4 bytes needs an address that is a multiple of 4, not 0x404062"},
        {{"gain=70000"}, 1, "the value 70000 does not fit in 2 bytes"},
        {{"nosuch=1"}, 2, "no variable 'nosuch' in the ELF file"},
        {{"voltage=1"}, 1, "voltage is a float: write sets whole-number variables"},
        {{"bf.b=1"}, 1, "bf.b is a bit-field: write sets whole-number variables", "hard_cases"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunCli(
            QStringList{"write", "--port", "/dev/tracelet-no-such-port", "--elf", Fixture(c.elf)} +
            c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(c.message)) << outcome.err.toStdString();
        EXPECT_FALSE(outcome.err.contains("Open")) << outcome.err.toStdString();
    }
}

// The payload is n, the trigger index and 1, each in a two-byte field with the low byte first. For
// n 4 and trigger 1, the tool reports "burst of 4 samples, trigger at sample 1, divider 1".
QByteArray DataReply(LinkMode mode, std::uint8_t n, std::uint8_t trigger) {
    return ReplyBytes(mode, ReplyCode::Data, {n, 0, trigger, 0, 1, 0});
}

TEST_P(CliTargetPeer, RecordWritesAWholeBurstAndRefusesABrokenOne) {
    struct Case {
        const char* file;
        bool whole;
    };
    // Each format once with a whole burst, then a .csv burst with one sample left out.
    for (const Case c : {Case{"burst.csv", true}, Case{"burst.dat", true}, Case{"burst.mdt", true},
                         Case{"burst.csv", false}}) {
        SCOPED_TRACE(std::string(c.file) + (c.whole ? " whole" : " a frame lost"));
        QTemporaryDir dir;
        const QString out = dir.filePath(c.file);
        Start({"record", "--addr", "20000000", "--samples", "4", "--trigger", "CH1:rising:10",
               "--pre", "1", "--out", out});
        Describe();
        // The expected command mirrors the command line: CH1 is channel 0, and the edge and
        // divider keep their defaults.
        RecordRequest request;
        request.Samples = 4;
        request.TriggerChannel = 0;
        request.Level = 10;
        request.PreTrigger = 1;
        const QByteArray command = CommandBytes(RecordCommand(request, mode));
        EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(command.size()), 20s), command);
        // The sequence is Armed, a live frame, Triggered, a live frame, the Data header for 4
        // samples, and then the burst's samples as sample frames. Leaving out 30 in the broken
        // case makes the tool count 3 of 4.
        QByteArray burst = ReplyBytes(mode, ReplyCode::Armed) + Live(1) +
                           ReplyBytes(mode, ReplyCode::Triggered) + Live(2) + DataReply(mode, 4, 1);
        for (std::int16_t v : {5, 20, 30, 40}) {
            if (c.whole || v != 30) {
                burst += Live(v);
            }
        }
        // End is followed by two more live frames, as a streaming target would keep sending.
        pty.Send(burst + ReplyBytes(mode, ReplyCode::End) + Live(3) + Live(4));
        const Outcome outcome = Finish();
        if (!c.whole) {
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_TRUE(outcome.err.contains("The burst did not arrive whole (3 of 4 samples"))
                << outcome.err.toStdString();
            // An incomplete burst must leave no file behind.
            EXPECT_FALSE(QFile::exists(out));
        } else if (QString(c.file).endsWith(".csv")) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            EXPECT_TRUE(outcome.err.contains(
                "burst of 4 samples, trigger at sample 1, divider 1, 5e-05 s apart"))
                << outcome.err.toStdString();
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Sample numbers, the time from the target's period, the words.
            const QList<QByteArray> rows = file.readAll().split('\n');
            // rows.mid(1) skips the header, and the final "" comes from the trailing newline. Time
            // is the index times 5e-05 s from the 50000 ns period, formatted as the tool prints it
            // (1e-04, 0.00015).
            EXPECT_EQ(rows.mid(1),
                      (QList<QByteArray>{"0,0,5,0,0,0", "1,5e-05,20,0,0,0", "2,1e-04,30,0,0,0",
                                         "3,0.00015,40,0,0,0", ""}));
        } else {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            // The .dat and .mdt files are read back through ReadChannel1, which checks each
            // format's layout.
            EXPECT_EQ(ReadChannel1(out), (std::vector<std::int16_t>{5, 20, 30, 40}));
        }
        pty.ReceiveAvailable();
    }
}

TEST_P(CliTargetPeer, RecordWithoutABurstInTimeFailsAndAbortsTheRecording) {
    QTemporaryDir dir;
    const QString out = dir.filePath("burst.dat");
    Start({"record", "--addr", "20000000", "--samples", "4", "--timeout", "0.5", "--out", out});
    Describe();
    // Only the length of the record command is checked here.
    const auto recordLength = static_cast<qsizetype>(AddressFrameLength(mode));
    const QByteArray record = pty.ReceiveAtLeast(static_cast<std::size_t>(recordLength), 20s);
    ASSERT_EQ(record.size(), recordLength);
    // Armed but never triggered. Once the 0.5 s timeout passes, the tool must send ABORT before it
    // exits.
    pty.Send(ReplyBytes(mode, ReplyCode::Armed) + Live());
    const QByteArray abort = CommandBytes(AbortCommand(mode));
    EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(abort.size()), 20s), abort);
    const Outcome outcome = Finish();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("No burst came within 0.5 s")) << outcome.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

TEST_P(CliTargetPeer, RecordOverTheRecordersCapacityIsRefusedBeforeItIsSent) {
    QTemporaryDir dir;
    // Describe reports a capacity of 4096, so 5000 samples are refused after the Info reply and
    // before any record command goes out. That is why the pty has nothing more to read.
    Start({"record", "--addr", "20000000", "--samples", "5000", "--out", dir.filePath("b.csv")});
    Describe();
    const Outcome outcome = Finish();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("The target's recorder holds at most 4096 samples"))
        << outcome.err.toStdString();
    EXPECT_TRUE(pty.ReceiveAvailable().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothModes, CliTargetPeer,
                         ::testing::Values(LinkMode::Checksum, LinkMode::Crc16),
                         [](const auto& info) {
                             // Names the instantiations Checksum and Crc16 after the link mode.
                             return std::string(IsCrc16(info.param) ? "Crc16" : "Checksum");
                         });

}  // namespace
}  // namespace tracelet::cli
