/*
 * Starts the built command-line tools as child processes and reads back what they wrote, for the
 * end-to-end tests. RunCli runs a tool through QProcess and collects both streams.
 * RunWithReaderGone uses posix_spawn instead, so that one stream is a pipe whose read end is
 * closed before the tool starts and SIGPIPE is at its default in the child. ReadChannel1 picks a
 * parser by the file's suffix, and ExpectContinuousCounter checks the values it returns. Failures
 * are reported through gtest, and the helper then returns an empty or default result so the
 * calling test can go on.
 */
#include "CliProcess.h"

#include "ToolPath.h"

#include "files/CaptureFile.h"
#include "files/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstring>

// Declared here so posix_spawn can hand the test process's own environment to the child.
extern char** environ;

namespace tracelet::cli {

namespace {

// Judging starts at index 3, which compares values[3] with values[2]. The steps into values[1] and
// values[2] are never checked.
constexpr std::size_t kUnjudgedRows = 3;

// Skips the header line, then reads each newline-terminated row as X, one separator character and
// an integer. from_chars stops at the first non-digit, so any columns after channel 1 are ignored.
// The int is narrowed to int16, so 65535 comes back as -1.
std::vector<std::int16_t> ReadCsvChannel1(const QByteArray& bytes) {
    std::vector<std::int16_t> values;
    const char* row = bytes.constData();
    const char* end = row + bytes.size();
    const char* headerEnd = static_cast<const char*>(std::memchr(row, '\n', bytes.size()));
    if (headerEnd == nullptr) {
        ADD_FAILURE() << "no header row";
        return values;
    }
    row = headerEnd + 1;
    for (std::int64_t expectedX = 0;; ++expectedX) {
        const auto* rowEnd =
            static_cast<const char*>(std::memchr(row, '\n', static_cast<std::size_t>(end - row)));
        if (rowEnd == nullptr) {
            break;  // the end, or the part of a row that a crash cut
        }
        // Starts at -1 because a failed from_chars leaves x untouched, and -1 never equals an
        // expectedX of 0 or more.
        std::int64_t x = -1;
        int value = 0;
        const auto afterX = std::from_chars(row, rowEnd, x).ptr;
        // afterX == rowEnd means the row holds only X. The character after X is skipped as the
        // separator without being checked.
        if (x != expectedX || afterX == rowEnd ||
            std::from_chars(afterX + 1, rowEnd, value).ec != std::errc()) {
            ADD_FAILURE() << "row " << expectedX << " reads '" << std::string(row, rowEnd) << "'";
            break;
        }
        values.push_back(static_cast<std::int16_t>(value));
        row = rowEnd + 1;
    }
    return values;
}

}  // namespace

QString Tool(const char* name) {
    return QString::fromStdString(testing::ToolPath(name));
}

// Both streams are read only after the wait, so each comes back whole as one array.
Outcome RunCli(const QStringList& args, int timeoutMs) {
    QProcess process;
    process.start(Tool("tracelet-cli"), args);
    process.waitForFinished(timeoutMs);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

PipeOutcome RunWithReaderGone(const char* tool, const QStringList& args, int brokenStream) {
    int pipeEnds[2];
    QTemporaryFile other;
    // O_CLOEXEC keeps the parent's pipe ends out of the child. The copies made by the dup2 actions
    // below do not carry the flag, so the child gets the write end only as its broken stream.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0 || !other.open()) {
        ADD_FAILURE() << "no pipe or file";
        return {};
    }
    ::close(pipeEnds[0]);  // the reader is gone before the first write
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // For brokenStream 1, stdout goes to the pipe and stderr to the temporary file. For 2 it is
    // the other way round.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], brokenStream);
    posix_spawn_file_actions_adddup2(&actions, other.handle(),
                                     brokenStream == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // POSIX_SPAWN_SETSIGDEF resets SIGPIPE to its default in the child, whatever disposition the
    // test process has. A write to the readerless pipe then kills the tool, unless the tool
    // changes the disposition itself.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    const std::string path = Tool(tool).toStdString();
    // argv[0] is the tool's path. The QByteArrays stay alive in `arguments`, so the pointers in
    // argv remain valid through posix_spawn.
    std::vector<QByteArray> arguments{QByteArray::fromStdString(path)};
    for (const QString& arg : args) {
        arguments.push_back(arg.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << path;
        return {};
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    PipeOutcome outcome;
    // Only one of the two fields is set. The other keeps its default: signalNumber 0 or exitCode
    // -1.
    if (WIFSIGNALED(status)) {
        outcome.signalNumber = WTERMSIG(status);
    } else {
        outcome.exitCode = WEXITSTATUS(status);
    }
    // The child wrote through a shared file description, so the file is rewound before it is read.
    other.seek(0);
    outcome.otherStream = other.readAll();
    return outcome;
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// qWaitFor processes events between polls. It returns false if no *.part file appears within
// timeoutMs.
bool WaitForPartFile(const QString& folder, int timeoutMs) {
    return QTest::qWaitFor(
        [&] { return !QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty(); },
        timeoutMs);
}

// Dispatches on the suffix. Any path that is neither .csv nor .dat is read as the .mdt layout.
std::vector<std::int16_t> ReadChannel1(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (path.endsWith(u".csv")) {
        return ReadCsvChannel1(bytes);
    }
    if (path.endsWith(u".dat")) {
        const auto contents = ParseCaptureFile(bytes);
        EXPECT_TRUE(contents.has_value()) << path.toStdString();
        return contents ? contents->Channels[0].Samples : std::vector<std::int16_t>{};
    }
    // .mdt: the count, then channel 1's values first.
    const qsizetype count = bytes.size() >= 4 ? ReadU32(bytes, 0) : 0;
    if (bytes.size() != 4 + 8 * count) {
        ADD_FAILURE() << path.toStdString() << " is not an analysis export";
        return {};
    }
    std::vector<std::int16_t> values;
    for (qsizetype i = 0; i < count; ++i) {
        values.push_back(ReadI16(bytes, 4 + 2 * i));
    }
    return values;
}

// Compares as uint16, so a step from 32767 to -32768, that is 0x7FFF to 0x8000, still counts as
// +1. Fewer than four values check nothing, and ASSERT_EQ stops at the first break.
void ExpectContinuousCounter(const std::vector<std::int16_t>& values) {
    for (std::size_t i = kUnjudgedRows; i < values.size(); ++i) {
        const auto previous = static_cast<std::uint16_t>(values[i - 1]);
        const auto counter = static_cast<std::uint16_t>(values[i]);
        ASSERT_EQ(counter, static_cast<std::uint16_t>(previous + 1)) << "row " << i;
    }
}

}  // namespace tracelet::cli
