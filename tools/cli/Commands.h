#pragma once

#include "CliOptions.h"

namespace tracelet::cli {

class StderrDialogs;

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs RUN, the poll tick and STOP as the window does, then writes the output file.
int RunCapture(const CaptureOptions& options, StderrDialogs& dialogs);
int RunConvert(const ConvertOptions& options, StderrDialogs& dialogs);
int RunInfo(const InfoOptions& options, StderrDialogs& dialogs);

}  // namespace tracelet::cli
