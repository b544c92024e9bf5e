/*
 * Tests the tracelet-target executable from outside by starting it as a child process and reading
 * the device path it prints as the first line on stdout. The test then opens that pseudo-terminal
 * as the PC side and decodes the frames that arrive. ToolProcess owns the child and the read ends
 * of its two pipes, Device owns the opened line, and TempDir gives a test a scratch directory for
 * the --link symlink. Each test starts the tool, reads its first line, works on the line and then
 * calls Finish, so the exit code and the symlink cleanup can be checked. The ToolProcess
 * destructor kills and reaps any child that is still running.
 */
#include "DemoWaveforms.h"
#include "StepResponseOverLine.h"
#include "acquisition/FrameDecoder.h"
#include "acquisition/LinkProtocol.h"

#include "ToolPath.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace tracelet::target {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads what is available on `fd` until `until` returns true or the timeout passes.
template <typename Done>
std::string ReadUntil(int fd, std::chrono::milliseconds timeout, Done until) {
    std::string text;
    // There is one deadline for the whole call, so repeated polls never stretch the total wait
    // past `timeout`.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    // The predicate is checked before every read, so a predicate that already holds for the empty
    // string returns at once without reading.
    while (!until(text)) {
        // The remaining time is recomputed on each pass; for example, a 10 s timeout with 3 s
        // already spent gives the next poll 7000 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd watch{fd, POLLIN, 0};
        // A poll timeout or interruption returns 0 or -1; the loop goes round again and the
        // deadline check above ends it.
        if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        // A read of 0 means end of file (every write end is closed), and -1 is an error; both stop
        // the loop with whatever text was gathered.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// tracelet-target running as a child process, its stdout and stderr on pipes.
class ToolProcess {
  public:
    // If a pipe cannot be made, pid_ stays -1, so Started reports failure.
    explicit ToolProcess(const std::vector<std::string>& arguments) {
        int out[2];
        int err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout and stderr become the pipe write ends, and the child closes its
        // copies of the read ends.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        const std::string tool = testing::ToolPath("tracelet-target");
        // posix_spawn takes non-const char pointers; the strings stay alive until the call
        // returns, and argv[0] is the tool path.
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        // The argument list for posix_spawn must end in a null pointer.
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        // The parent has closed its write ends just above, so reads on these ends see end of file
        // once the child exits.
        stdout_ = out[0];
        stderr_ = err[0];
    }

    // Finish sets pid_ to -1 after reaping, so only a child that was never finished is killed
    // here.
    ~ToolProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(stdout_);
        ::close(stderr_);
    }

    bool Started() const { return pid_ > 0; }

    // Bytes after the first newline are discarded; the result is empty if the child exits or 10 s
    // pass without a newline.
    std::string FirstLine() {
        const std::string text = ReadUntil(
            stdout_, 10s, [](const std::string& t) { return t.find('\n') != std::string::npos; });
        return text.substr(0, text.find('\n'));
    }

    // The predicate never holds, so this reads until end of file or 10 s; it is called after the
    // child has exited, where end of file comes promptly.
    std::string Stderr() {
        return ReadUntil(stderr_, 10s, [](const std::string&) { return false; });
    }

    // Sends `signal` (none: just waits) and returns the exit code, or nothing when the process
    // did not exit normally within the timeout.
    std::optional<int> Finish(int signal = 0) {
        // A signal of 0 means the call only waits for the child's own exit.
        if (signal != 0) {
            ::kill(pid_, signal);
        }
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        int status = 0;
        // Polls with WNOHANG every 10 ms rather than blocking, so a hung child costs at most 10 s.
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Clearing pid_ keeps the destructor from signalling or waiting on a process that
                // has already been reaped.
                pid_ = -1;
                if (WIFEXITED(status)) {
                    return WEXITSTATUS(status);
                }
                // The child was killed by a signal, so there is no exit code; the tests expect 0
                // after SIGTERM, which needs the tool to handle SIGTERM itself.
                return std::nullopt;
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

  private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
};

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tracelet-target-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the pattern is a mutable string.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// The PC side: opens the device raw, as the program's serial port does.
class Device {
  public:
    // O_NOCTTY keeps the line from becoming the test's controlling terminal, and cfmakeraw turns
    // off echo, line editing and CR/LF translation so binary frames pass through unchanged.
    explicit Device(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios settings{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~Device() { ::close(fd_); }
    bool IsOpen() const { return fd_ >= 0; }

    void Send(std::span<const std::uint8_t> bytes) {
        // ASSERT in a void helper returns only from Send, not from the calling test.
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Everything that arrives for `duration`.
    std::vector<std::uint8_t> Collect(std::chrono::milliseconds duration) {
        // The deadline check keeps reading even after data arrives, so the whole duration is
        // collected; ReadUntil's own timeout is the same duration.
        const auto deadline = std::chrono::steady_clock::now() + duration;
        const std::string text = ReadUntil(fd_, duration, [deadline](const std::string&) {
            return std::chrono::steady_clock::now() >= deadline;
        });
        return {text.begin(), text.end()};
    }

  private:
    int fd_;
};

// Each call uses a fresh decoder, so a call's first frames may again be chance matches until the
// decoder locks on.
std::vector<SampleValues> Decode(const std::vector<std::uint8_t>& bytes, LinkMode mode) {
    FrameDecoder decoder;
    std::vector<SampleValues> frames;
    for (const std::uint8_t byte : bytes) {
        if (const auto frame = decoder.DecodeByte(byte, mode)) {
            frames.push_back(*frame);
        }
    }
    return frames;
}

TEST(TargetToolTest, ServesBothLinkModesOnAPseudoTerminal) {
    TempDir dir;
    const fs::path link = dir.Path() / "scope";
    // The link goes to a path inside the scratch directory, so the directory's removal also cleans
    // up a link the tool left behind.
    ToolProcess tool({"--link", link.string(), "--baud", "115200"});
    ASSERT_TRUE(tool.Started());
    // The first stdout line is the device path, and the tests wait for it before touching the
    // line.
    const std::string device = tool.FirstLine();
    ASSERT_FALSE(device.empty()) << tool.Stderr();
    ASSERT_TRUE(fs::is_symlink(link));
    // The symlink must name exactly the device the tool printed.
    EXPECT_EQ(fs::read_symlink(link).string(), device);

    Device line(link);
    ASSERT_TRUE(line.IsOpen());

    // Checksum: sine, square, sawtooth and noise at one sample index per frame, rising.
    const AddressFrame sumFrame =
        BuildAddressFrame({0x20000000, 0x20000002, 0x20000004, 0x20000006},
                          {true, true, true, true}, LinkMode::Checksum);
    // The four addresses are all enabled in checksum mode.
    line.Send(sumFrame.View());
    line.Collect(100ms);  // frames of the power-on addresses may still be under way
    // Collecting starts mid-frame and frames have no header, so the first decoded frames may be a
    // chance match across a frame boundary; the decoder is locked on after a few.
    const std::vector<SampleValues> sumFrames = Decode(line.Collect(500ms), LinkMode::Checksum);
    // 500 ms at 115200 baud must yield at least 50 decoded frames.
    ASSERT_GE(sumFrames.size(), 50u);
    std::optional<std::int64_t> previous;
    // The first three frames are skipped, as Decode starts with a fresh decoder.
    for (const SampleValues& s : std::span(sumFrames).subspan(3)) {
        // WaveformIndex gives nothing when the three values do not belong to one sample of the
        // demo waveforms.
        const auto index = demo::WaveformIndex(s[0], s[1], s[2]);
        ASSERT_TRUE(index.has_value()) << s[0] << " " << s[1] << " " << s[2];
        if (previous) {
            // Adding 16000 before % keeps the forward distance non-negative across the wrap; for
            // example, a previous index of 15998 and an index of 2 give (2 - 15998 + 16000) %
            // 16000 = 4.
            const std::int64_t step = (*index - *previous + 16000) % 16000;
            // Rising; a test process starved by a loaded machine holds the line back, and the
            // target then skips samples, so only the direction is checked.
            EXPECT_GE(step, 1);
            EXPECT_LT(step, 8000);
        }
        previous = index;
        // The fourth channel is the noise, which must stay within ±5000.
        EXPECT_GE(s[3], -5000);
        EXPECT_LE(s[3], 5000);
    }

    // CRC16: the counter has no gap.
    const AddressFrame crcFrame =
        BuildAddressFrame({0x20000008, 0, 0, 0}, {true, false, false, false}, LinkMode::Crc16);
    line.Collect(600ms);  // past the target's idle restart, as between two runs
    line.Send(crcFrame.View());
    line.Collect(100ms);
    const std::vector<SampleValues> crcFrames = Decode(line.Collect(500ms), LinkMode::Crc16);
    ASSERT_GE(crcFrames.size(), 50u);
    for (std::size_t k = 3; k < crcFrames.size(); ++k) {
        // Both sides are cut to 16 bits so the counter may wrap; 65535 followed by 0 passes, as
        // (65535 + 1) cast to uint16 is 0.
        EXPECT_EQ(static_cast<std::uint16_t>(crcFrames[k][0]),
                  static_cast<std::uint16_t>(crcFrames[k - 1][0] + 1))
            << "frame " << k;
        EXPECT_EQ(crcFrames[k][1], 0);
    }

    // SIGTERM must end the tool with exit code 0.
    EXPECT_EQ(tool.Finish(SIGTERM), 0);
    // symlink_status is used so that even a dangling link counts as still there; the tool must
    // remove it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

// The extension end to end on the tool's pseudo-terminal, its monitor period set on the command
// line and stated to the PC.
TEST(TargetToolTest, RecordsTheStepResponseOfAWrittenSetpointInBothModes) {
    // Each mode gets a fresh tool process.
    for (const LinkMode mode : {LinkMode::Checksum, LinkMode::Crc16}) {
        SCOPED_TRACE(IsCrc16(mode) ? "CRC16" : "checksum");
        // Without --link, the device is reached only through the printed path.
        ToolProcess tool({"--baud", "115200", "--period-us", "250"});
        ASSERT_TRUE(tool.Started());
        const std::string device = tool.FirstLine();
        ASSERT_FALSE(device.empty()) << tool.Stderr();
        extension::ExpectStepResponseOverLine(device, mode, 0x20000010, 0x20000012, 250'000, 1000,
                                              100);
        EXPECT_EQ(tool.Finish(SIGTERM), 0);
    }
}

// Each case must end with exit code 2, a usage text on stderr and nothing on stdout; "96OO" ends
// in the letter O, not in zeros.
TEST(TargetToolTest, BadArgumentsGetUsageAndExitCode2) {
    const std::vector<std::vector<std::string>> cases = {
        {"--baud", "0"},      {"--baud", "96OO"},   {"--data-bits", "9"},
        {"--parity", "mark"}, {"--stop-bits", "3"}, {"--period-us", "-5"},
        {"--link"},           {"--verbose"},        {"--link", ""},
    };
    for (const auto& arguments : cases) {
        // The trace shows the option and its value, when there is one.
        SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : ""));
        ToolProcess tool(arguments);
        ASSERT_TRUE(tool.Started());
        // No signal is sent; the tool must exit on its own.
        EXPECT_EQ(tool.Finish(), 2);
        EXPECT_NE(tool.Stderr().find("usage: tracelet-target"), std::string::npos);
        // The child has exited, so this read meets end of file and must find no line at all.
        EXPECT_EQ(tool.FirstLine(), "");
    }
}

// The tool must exit with code 1 and leave the existing regular file's content untouched.
TEST(TargetToolTest, RefusesToReplaceAFileThatIsNotALink) {
    TempDir dir;
    const fs::path file = dir.Path() / "notes.txt";
    std::ofstream(file) << "keep me";

    ToolProcess tool({"--link", file.string()});
    ASSERT_TRUE(tool.Started());
    EXPECT_EQ(tool.Finish(), 1);
    EXPECT_NE(tool.Stderr().find("not a symbolic link"), std::string::npos);
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
}

}  // namespace
}  // namespace tracelet::target
