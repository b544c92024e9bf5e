#pragma once

#include "AtomicSave.h"
#include "CaptureFile.h"
#include "ExportDescription.h"
#include "SaveStream.h"

#include "acquisition/ChannelTraces.h"
#include "measure/ChannelScaling.h"

#include <QLatin1StringView>
#include <QString>

#include <filesystem>
#include <optional>
#include <span>

namespace tracelet {

// The kinds of file the program reads and writes; the window and the command-line tool pick them
// from the same table.
enum class FileFormat { CaptureFile, AnalysisExport, Csv, Matlab };

// What loading a file gave, whatever its format.
struct FileLoadResult {
    std::optional<CaptureContents> Contents;  // nothing when the file was refused
    // Why the file was refused, or what was left out of it; empty when it was read whole.
    QString Message;
    // The refusal of a capture file: its texts name no file, and the window asks with OK and
    // Cancel.
    bool CaptureRefused = false;
};

struct FileFormatInfo {
    FileFormat format;
    QLatin1StringView extension;  // without the dot, lower case: "dat"
    QLatin1StringView filter;     // the file dialog's: "Data(*.dat)|*.dat"
    // Reads a file of the format for viewing, words read back through the scalings where the
    // format holds engineering values; null for a format the program only writes.
    FileLoadResult (*load)(const std::filesystem::path& path, const ChannelScalings& scalings);
    // Writes the traces as a whole file of the format at once, or leaves the old one.
    SaveResult (*save)(const QString& path, const ChannelTraces& traces,
                       const ExportDescription& description);
    // The same into an opened output that the caller commits; a failure shows at the commit.
    void (*write)(SaveStream& output, const ChannelTraces& traces,
                  const ExportDescription& description);
};

// Every format, in the order the window's Open filter lists the ones that load.
std::span<const FileFormatInfo> FileFormats();
const FileFormatInfo& FileFormatInfoOf(FileFormat format);

// By the name's extension, in any letter case; nothing for any other name.
std::optional<FileFormat> FileFormatOf(const std::filesystem::path& path);

// The Open dialog's filter: every format that loads.
QString LoadFilter();

// Loads by the extension; a name of no format that loads is read as a capture file.
FileLoadResult LoadFile(const std::filesystem::path& path, const ChannelScalings& scalings = {});

}  // namespace tracelet
