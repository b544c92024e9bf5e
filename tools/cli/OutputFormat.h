#pragma once

#include "acquisition/ChannelTraces.h"
#include "files/ExportDescription.h"
#include "files/SaveStream.h"

#include <filesystem>
#include <optional>

namespace tracelet::cli {

// The tool writes a capture file, an analysis export, CSV or a MATLAB file, chosen by the
// extension.
enum class OutputFormat { CaptureFile, AnalysisExport, Csv, Matlab };

// By the extension (.dat, .mdt, .csv, .mat, any case); nothing for any other name.
std::optional<OutputFormat> OutputFormatOf(const std::filesystem::path& path);

// Every point the traces hold, in the format, into the opened output; a failure shows at its
// commit.
void WriteOutput(OutputFormat format, SaveStream& output, const ChannelTraces& traces,
                 const ExportDescription& description);

}  // namespace tracelet::cli
