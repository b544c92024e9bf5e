#pragma once

#include "CliOptions.h"

#include "symbols/ElfVariables.h"

#include "acquisition/TargetLink.h"

#include <functional>
#include <optional>

namespace tracelet::cli {

class StderrDialogs;

// Exit codes of the tool; a capture aborted by a second signal N ends with 128 + N.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs RUN, the poll tick and STOP as the window does, until the frame count, the time, a signal,
// a silent line or a lost device ends it, then writes the output with every frame received.
int RunCapture(const CaptureOptions& options, StderrDialogs& dialogs);
int RunConvert(const ConvertOptions& options, StderrDialogs& dialogs);
int RunInfo(const InfoOptions& options, StderrDialogs& dialogs);
int RunSymbols(const SymbolsOptions& options, StderrDialogs& dialogs);

// Puts the addresses of --addr's variable names into the channels, from the variables of --elf.
// kExitOk, or the exit code after the message: kExitFailed for a bad file, kExitUsage for an
// unknown name.
int ResolveChannelNames(const std::filesystem::path& elfPath, const QString& entries,
                        ChannelConfigs& channels, StderrDialogs& dialogs);

// The variables of an ELF file; nothing after saying why (a warning goes to stderr too).
std::optional<ElfVariables> LoadVariables(const std::filesystem::path& path,
                                          StderrDialogs& dialogs);

// Where and how wide a write goes: the variable's own address and size when named.
struct WriteTarget {
    std::uint32_t Address = 0;
    std::uint8_t Size = 2;
};

// The address and size a write of `write` goes to: a name from the variables of `elf` (its own
// size unless `givenSize`), a word row or hex; nothing after saying why, `status` the exit code.
std::optional<WriteTarget> ResolveWriteTarget(const Assignment& write,
                                              const std::filesystem::path& elf,
                                              std::optional<std::uint8_t> givenSize,
                                              StderrDialogs& dialogs, int& status);

class TargetSession;

// A whole burst of the target's recorder and what the target told of itself.
struct RecordedBurst {
    Burst Samples;
    TargetInfo Target;
    // The time between the burst's samples; nothing when the target states no period.
    std::optional<double> PeriodSeconds() const;
};

// Records on the target of `options` (channels resolved), writing `step` once the recorder is
// armed, until the burst came whole, the timeout passed or the target refused; nothing after
// saying why, `status` the exit code. `prepare` sees the session before it starts.
std::optional<RecordedBurst> RecordBurst(const RecordOptions& options,
                                         const std::optional<WriteTarget>& step,
                                         StderrDialogs& dialogs, int& status,
                                         const std::function<void(TargetSession&)>& prepare);

// Speak the link extension: HELLO first, then the command's request.
int RunTargetInfo(const TargetInfoOptions& options, StderrDialogs& dialogs);
int RunWrite(const WriteOptions& options, StderrDialogs& dialogs);
int RunRecord(const RecordOptions& options, StderrDialogs& dialogs);

}  // namespace tracelet::cli
