#include "CliProcess.h"
#include "FileSizeLimit.h"
#include "PseudoTerminal.h"

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"
#include "files/CaptureFile.h"
#include "files/WorkspaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

extern char** environ;

namespace tracelet::cli {
namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A capture file of `points` points with the given titles.
QByteArray CaptureFileBytes(int points, const std::array<QString, kChannelCount>& titles = {
                                            "CH1", "CH2", "CH3", "CH4"}) {
    ChannelTraces traces;
    traces.SetRingBufferSize(points);
    for (int i = 0; i < points; ++i) {
        traces.AddPoint(i, {static_cast<std::int16_t>(i), 2, 3, 4});
    }
    ChannelConfigs configs = DefaultChannelConfigs();
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        configs[c].Title = titles[c];
    }
    return EncodeCaptureFile(traces, configs);
}

TEST(CliEndToEnd, CapturesFromTheSimulatedTargetOnAPseudoTerminal) {
    QProcess target;
    target.start(Tool("tracelet-target"), {QStringLiteral("--baud"), QStringLiteral("115200")});
    ASSERT_TRUE(target.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(target.readLine()).trimmed();
    ASSERT_FALSE(device.isEmpty());
    QTemporaryDir dir;
    for (const char* mode : {"sum", "crc16"}) {
        SCOPED_TRACE(mode);
        const QString out = dir.filePath(QStringLiteral("capture-%1.csv").arg(mode));
        const Outcome outcome =
            RunCli({"capture", "--port", device, "--baud", "115200", "--mode", mode, "--addr",
                    "20000008,20000000", "--frames", "1500", "--out", out});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        const auto values = ReadChannel1(out);
        EXPECT_EQ(values.size(), 1500u);
        ExpectContinuousCounter(values);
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
    EXPECT_TRUE(outcome.err.startsWith("300 frames, ")) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains(" frames/s, ")) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains(" bytes/s; frame count reached\n")) << outcome.err.constData();

    outcome = RunCli({"info", capture});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.out.contains("points: 400")) << outcome.out.constData();
    EXPECT_TRUE(outcome.out.contains("address 20000008  enabled"));
    EXPECT_TRUE(outcome.out.contains("CH2: title \"CH2\"  address 00000000  disabled"));

    const QString csv = dir.filePath(QStringLiteral("demo.csv"));
    ASSERT_EQ(RunCli({"convert", capture, csv}).exitCode, 0);
    EXPECT_EQ(ReadChannel1(csv).size(), 400u);
    const QString mdt = dir.filePath(QStringLiteral("demo.mdt"));
    ASSERT_EQ(RunCli({"convert", capture, mdt}).exitCode, 0);
    EXPECT_EQ(QFileInfo(mdt).size(), 4 + 8 * 400);

    // With the target's period the CSV gains its time column; a bad period is a usage error.
    // The option goes before or after the file names.
    const QString timed = dir.filePath(QStringLiteral("timed.csv"));
    ASSERT_EQ(RunCli({"convert", "--period-us", "250", capture, timed}).exitCode, 0);
    const QList<QByteArray> lines = ReadFile(timed).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("x,t [s] (typed period 0.00025 s),CH1 (20000008),"))
        << lines[0].constData();
    EXPECT_TRUE(lines[2].startsWith("1,0.00025,")) << lines[2].constData();
    EXPECT_EQ(RunCli({"convert", capture, timed, "--period-us", "0"}).exitCode, 2);
    const QString mat = dir.filePath(QStringLiteral("demo.mat"));
    ASSERT_EQ(RunCli({"convert", capture, mat, "--period-us", "1000"}).exitCode, 0);
    EXPECT_GT(QFileInfo(mat).size(), 8 * 400);
}

// A workspace the window saved sets the capture up: the simulated target's port, the channels with
// their titles and the scalings of the exported values.
TEST(CliEndToEnd, CapturesWithAWorkspacesSetup) {
    QTemporaryDir dir;
    Workspace workspace;
    workspace.Setup.Port.DevicePath = kDemoDevice;
    workspace.Setup.Port.BaudRate = 625000;
    workspace.Setup.Channels = {{{0x20000008, 1, QStringLiteral("count")},
                                 {0x20000000, 0, QStringLiteral("off")},
                                 {0x20000008, 1, QStringLiteral("raw")},
                                 {0, 0, QStringLiteral("CH4")}}};
    workspace.Measure.Scalings[0] = {true, 0, 2.0, 0.5, QStringLiteral("half")};
    const QString path = dir.filePath(QStringLiteral("demo.tracelet"));
    ASSERT_TRUE(SaveWorkspace(path, workspace));

    const QString csv = dir.filePath(QStringLiteral("demo.csv"));
    const Outcome outcome =
        RunCli({"capture", "--workspace", path, "--frames", "100", "--out", csv});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    const QList<QByteArray> lines = ReadFile(csv).split('\n');
    ASSERT_GE(lines.size(), 101);
    EXPECT_EQ(lines[0], "x,count [half] (20000008),off (20000000),raw (20000008),CH4 (00000000)");
    // The same counter twice, scaled and raw; the target reads one channel after the other, so
    // the raw word may be one further on.
    const QList<QByteArray> row = lines[100].split(',');
    ASSERT_EQ(row.size(), 5);
    const double word = (row[1].toDouble() - 0.5) / 2.0;
    EXPECT_EQ(word, std::round(word)) << lines[100].constData();
    EXPECT_LE(std::abs(row[3].toDouble() - word), 1.0) << lines[100].constData();
}

// A recorded .csv of raw words goes into a capture and comes back out unchanged; engineering
// values do not, and nothing is written then.
TEST(CliEndToEnd, ConvertReadsARecordedCsv) {
    QTemporaryDir dir;
    const QByteArray recorded =
        "x,Sine [V] (20000000),\"a,b (00000002)\",CH3 (00000004),CH4 (00000006)\n"
        "0,-32768,1,2,3\n"
        "1,32767,-1,-2,-3\n";
    const QString csv = dir.filePath(QStringLiteral("recorded.csv"));
    WriteFile(csv, recorded);
    const QString capture = dir.filePath(QStringLiteral("recorded.dat"));
    Outcome outcome = RunCli({"convert", csv, capture});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    outcome = RunCli({"info", capture});
    EXPECT_TRUE(outcome.out.contains("points: 2"));
    EXPECT_TRUE(outcome.out.contains("CH1: title \"Sine\"  address 20000000  enabled"))
        << outcome.out.constData();
    const QString back = dir.filePath(QStringLiteral("back.csv"));
    ASSERT_EQ(RunCli({"convert", capture, back}).exitCode, 0);
    EXPECT_EQ(ReadFile(back), QByteArray(recorded).replace(" [V]", ""));

    const QString timed = dir.filePath(QStringLiteral("timed.csv"));
    WriteFile(timed,
              "x,t [s],CH1 [V] (20000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n"
              "10,2.5,1.65,7,7,7\n");
    const QString refused = dir.filePath(QStringLiteral("refused.dat"));
    outcome = RunCli({"convert", timed, refused});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(timed.toUtf8() + ", line 2: every row must hold X, the time "
                                                      "and four whole numbers in -32768..65535"))
        << outcome.err.constData();
    EXPECT_FALSE(QFile::exists(refused));
}

TEST(CliEndToEnd, FailuresGiveTheirExitCodes) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.dat"));
    Outcome outcome = RunCli({"capture", "--port", "/dev/tracelet-missing", "--addr", "1",
                              "--frames", "5", "--out", out});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("Open /dev/tracelet-missing Err!"));
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());

    const QString bad = dir.filePath(QStringLiteral("bad.dat"));
    WriteFile(bad, QByteArray("\x05\x00\x00\x00\x00", 5));
    outcome = RunCli({"info", bad});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("Invalid file"));

    EXPECT_EQ(RunCli({"capture", "--port", "DEMO"}).exitCode, 2);
    outcome = RunCli({"convert", bad, dir.filePath(QStringLiteral("out.txt"))});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains("usage:")) << outcome.err.constData();
}

TEST(CliEndToEnd, HelpGoesToStdoutAndSucceeds) {
    for (const QStringList& args :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"capture", "--help"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome outcome = RunCli(args);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.out.startsWith("usage:"));
        EXPECT_TRUE(outcome.out.contains("--idle-timeout"));
        EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.constData();
    }
}

// The output is made before the port opens: a path that cannot be written fails at once, and
// the line never sees the address frame.
TEST(CliEndToEnd, BadOutputPathsFailBeforeThePortOpens) {
    testing::PseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.dat")));
    WriteFile(dir.filePath(QStringLiteral("file.csv")), "kept");
    struct Case {
        QString out;
        int exitCode;
        QByteArray why;  // the system's reason, when it fails to write
    };
    std::vector<Case> cases = {
        {dir.filePath(QStringLiteral("missing/x.dat")), 1, "No such file or directory"},
        {dir.filePath(QStringLiteral("folder.dat")), 1, "Is a directory"},
        {dir.filePath(QStringLiteral("file.csv/x.csv")), 1, "Not a directory"},
        {dir.filePath(QStringLiteral("x.txt")), 2, {}},
    };
    if (::geteuid() != 0) {  // permissions do not bind root
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("read-only")));
        QFile::setPermissions(dir.filePath(QStringLiteral("read-only")),
                              QFile::ReadOwner | QFile::ExeOwner);
        cases.push_back({dir.filePath(QStringLiteral("read-only/x.mdt")), 1, "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        const Outcome outcome = RunCli(
            {"capture", "--port", pty.SlavePath(), "--addr", "1", "--frames", "5", "--out", c.out});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err.constData();
        if (c.exitCode == 1) {
            EXPECT_EQ(outcome.err, "Can't write file " + c.out.toUtf8() + ": " + c.why + '\n');
        }
        EXPECT_TRUE(pty.ReceiveAvailable().isEmpty());
    }
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("file.csv"))), "kept");
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.dat"))).isDir());
}

// A full disk or a file-size limit cuts the real writes short; every output the tool writes must
// then fail with its message and exit 1, keep the previous file byte for byte and leave no
// temporary file. The rows of a streamed capture, which cannot be made again, are kept under a
// name of their own that the message gives. The limit is inherited by the tool from this process.
TEST(CliEndToEnd, FailedSavesKeepThePreviousFile) {
    const QStringList demo = {"capture", "--port", "DEMO",    "--baud",
                              "625000",  "--addr", "20000008"};
    struct Case {
        const char* output;
        QStringList args;  // the output path follows
        bool keepsRows = false;
    };
    const QString input = QStringLiteral("in.dat");
    const Case cases[] = {
        {"out.dat", {"convert", input}},
        {"out.mdt", {"convert", input}},
        {"out.csv", {"convert", input}},
        {"out.mat", {"convert", input}},
        {"out.dat", demo + QStringList{"--frames", "300", "--out"}},
        {"out.mdt", demo + QStringList{"--frames", "300", "--out"}},
        {"out.mat", demo + QStringList{"--frames", "300", "--out"}},
        // Streamed: the first flush meets the limit and ends the capture long before its time.
        {"out.csv", demo + QStringList{"--seconds", "600", "--out"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.join(' ') + ' ' + c.output).toStdString());
        QTemporaryDir dir;
        WriteFile(dir.filePath(input), CaptureFileBytes(400));
        const QString out = dir.filePath(QString::fromLatin1(c.output));
        const QByteArray previous(50, 'p');
        WriteFile(out, previous);

        QProcess cli;
        cli.setWorkingDirectory(dir.path());
        {
            testing::FileSizeLimit limit(1000);
            cli.start(Tool("tracelet-cli"), c.args + QStringList{out});
            ASSERT_TRUE(cli.waitForStarted());
        }
        ASSERT_TRUE(cli.waitForFinished(60000));
        const QByteArray err = cli.readAllStandardError();
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 1) << err.constData();
        EXPECT_EQ(ReadFile(out), previous);
        // The message ends what the tool says, and a rescue follows it.
        QList<QByteArray> lines = err.trimmed().split('\n');
        QStringList files = FilesIn(dir.path());
        if (c.keepsRows) {
            const QByteArray said = "The rows written so far are in " + dir.path().toUtf8() + '/';
            const QByteArray rescue = lines.takeLast();
            ASSERT_TRUE(rescue.startsWith(said) && rescue.endsWith('.')) << err.constData();
            EXPECT_TRUE(files.removeOne(
                QString::fromUtf8(rescue.mid(said.size(), rescue.size() - said.size() - 1))))
                << err.constData();
        }
        EXPECT_EQ(lines.last(), "Can't write file " + out.toUtf8() + ": File too large")
            << err.constData();
        EXPECT_EQ(files, (QStringList{input, QString::fromLatin1(c.output)}));
    }
}

// Runs the tool with arguments passed as raw bytes (QProcess would pass them as text).
int RunWithRawArguments(const std::vector<std::string>& arguments) {
    const std::string tool = Tool("tracelet-cli").toStdString();
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::size_t LineCount(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(file, line);) {
        ++lines;
    }
    return lines;
}

TEST(CliEndToEnd, FileNamesThatAreNotTextAreKeptByteForByte) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const std::string csvName = "\xff\xfe capture.csv";  // not UTF-8 at all
    const std::string mdtName = "m\xe9sure.mdt";         // Latin-1
    const QString plain = dir.filePath(QStringLiteral("plain.dat"));
    WriteFile(plain, CaptureFileBytes(40));

    EXPECT_EQ(
        RunWithRawArguments({"capture", "--port", "DEMO", "--baud", "625000", "--addr", "20000008",
                             "--frames", "200", "--out", (folder / csvName).string()}),
        0);
    EXPECT_EQ(RunWithRawArguments({"convert", plain.toStdString(), (folder / mdtName).string()}),
              0);

    // Input names too: a capture named in Latin-1 is read, converted and described.
    const std::string datName = "r\xe9sultat.dat";
    EXPECT_EQ(RunWithRawArguments({"convert", plain.toStdString(), (folder / datName).string()}),
              0);
    EXPECT_EQ(RunWithRawArguments({"info", (folder / datName).string()}), 0);
    EXPECT_EQ(
        RunWithRawArguments({"convert", (folder / datName).string(), (folder / mdtName).string()}),
        0);

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{csvName, mdtName, datName, "plain.dat"}));
    EXPECT_EQ(LineCount(folder / csvName), 201u);
    EXPECT_EQ(std::filesystem::file_size(folder / mdtName), 4u + 8u * 40u);
    // The temporary folder removes its files by names read as text, which these are not.
    std::filesystem::remove_all(folder);
}

// Titles come from the file, which may be anyone's: they must not reach the terminal as
// control sequences, and each channel stays on its own line.
TEST(CliEndToEnd, InfoEscapesControlCharactersInTitles) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.dat"));
    WriteFile(path,
              CaptureFileBytes(3, {QStringLiteral("\x1b[2J\x1b[H"),
                                   QStringLiteral("\x1b]0;owned\x07"), QStringLiteral("two\nlines"),
                                   QString(QChar(0x9B)) + QStringLiteral("31m\\")}));

    const Outcome outcome = RunCli({"info", path});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    const QList<QByteArray> lines = outcome.out.split('\n');
    ASSERT_EQ(lines.size(), 6) << outcome.out.constData();  // and the empty piece after the last
    EXPECT_EQ(lines[1], "CH1: title \"\\x1b[2J\\x1b[H\"  address 00000000  enabled");
    EXPECT_TRUE(lines[2].startsWith("CH2: title \"\\x1b]0;owned\\x07\""));
    EXPECT_TRUE(lines[3].startsWith("CH3: title \"two\\x0alines\""));
    EXPECT_TRUE(lines[4].startsWith("CH4: title \"\\x9b31m\\\\\""));
    for (const char byte : outcome.out) {
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_TRUE(code == '\n' || (code >= 0x20 && code < 0x7F)) << int{code};
    }
}

// A reader that went away (`tracelet-cli info run.dat | head -c 10` once head has ended) makes
// the tool's writes fail; it must not die of SIGPIPE but say so and exit 1, as after any failed
// write of what was asked for.
TEST(CliEndToEnd, StandardOutputWithoutAReaderIsAFailedWrite) {
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("in.dat"));
    WriteFile(capture, CaptureFileBytes(10));
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"info", capture}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const PipeOutcome outcome = RunWithReaderGone("tracelet-cli", args, STDOUT_FILENO);
        EXPECT_EQ(outcome.signalNumber, 0);
        EXPECT_EQ(outcome.exitCode, 1);
        // And why, in the words of the system's language.
        EXPECT_TRUE(
            outcome.otherStream.startsWith("tracelet-cli: standard output could not be written: "))
            << outcome.otherStream.constData();
        EXPECT_EQ(outcome.otherStream.count('\n'), 1) << outcome.otherStream.constData();
    }
}

// `tracelet-cli capture ... 2>&1 | head -c 10`: the summary cannot be shown, but the capture is
// still written whole and its status is that of the capture. Before, SIGPIPE killed the tool at
// its summary, before the output was written.
TEST(CliEndToEnd, ACaptureWhoseMessagesHaveNoReaderIsStillWritten) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("run.dat"));
    const PipeOutcome outcome =
        RunWithReaderGone("tracelet-cli",
                          {"capture", "--port", "DEMO", "--baud", "625000", "--addr", "20000008",
                           "--frames", "300", "--out", out},
                          STDERR_FILENO);
    EXPECT_EQ(outcome.signalNumber, 0);
    EXPECT_EQ(outcome.exitCode, 0);
    const std::vector<std::int16_t> values = ReadChannel1(out);
    EXPECT_EQ(values.size(), 300u);
    ExpectContinuousCounter(values);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"run.dat"});
}

// The simulated target's only product on stdout is the device's name: without a reader it says
// so and ends, and takes its --link away instead of dying with the link left behind.
TEST(CliEndToEnd, TargetWithoutAReaderForItsDeviceNameEndsCleanly) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("tty"));
    const PipeOutcome outcome =
        RunWithReaderGone("tracelet-target", {"--link", link}, STDOUT_FILENO);
    EXPECT_EQ(outcome.signalNumber, 0);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(
        outcome.otherStream.startsWith("tracelet-target: cannot write the device path to stdout: "))
        << outcome.otherStream.constData();
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

}  // namespace
}  // namespace tracelet::cli
