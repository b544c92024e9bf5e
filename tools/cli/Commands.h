#pragma once

#include "CliOptions.h"

#include "symbols/ElfVariables.h"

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

// Speak the link extension: HELLO first, then the command's request.
int RunTargetInfo(const TargetInfoOptions& options, StderrDialogs& dialogs);
int RunWrite(const WriteOptions& options, StderrDialogs& dialogs);
int RunRecord(const RecordOptions& options, StderrDialogs& dialogs);

}  // namespace tracelet::cli
