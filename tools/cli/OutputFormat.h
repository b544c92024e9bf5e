#pragma once

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"
#include "files/AtomicSave.h"

#include <filesystem>
#include <optional>

namespace tracelet::cli {

// The tool writes a capture file, an analysis export or CSV, chosen by the extension.
enum class OutputFormat { CaptureFile, AnalysisExport, Csv };

// By the extension (.dat, .mdt, .csv, any case); nothing for any other name.
std::optional<OutputFormat> OutputFormatOf(const std::filesystem::path& path);

// Every point the traces hold, in the format.
void WriteOutput(OutputFormat format, CheckedWriter& writer, const ChannelTraces& traces,
                 const ChannelConfigs& configs);

}  // namespace tracelet::cli
