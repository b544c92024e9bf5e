/*
 * Holds one table of the four file formats, each with its extension, its dialog filter, an
 * optional loader and two savers (one to a path, one to a stream), and builds the lookups on it.
 * Each entry sits at the index of its FileFormat value, which a compile-time check enforces, so
 * FileFormatInfoOf indexes the table directly. LoadFile picks a format by the path's extension and
 * reads a capture file when the extension is unknown or names a format without a loader.
 */
#include "FileFormats.h"

#include "AnalysisExport.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "MatExport.h"
#include "NativePath.h"

#include <QStringList>

namespace tracelet {

namespace {

// The capture file format holds raw words only, so the scalings go unused; a failed load gives no
// contents, its error text and the third field set to true.
FileLoadResult LoadCapture(const std::filesystem::path& path, const ChannelScalings&) {
    CaptureLoadResult loaded = LoadCaptureFile(path);
    if (loaded.Outcome != CaptureLoadOutcome::Ok) {
        return {std::nullopt, CaptureLoadErrorText(loaded.Outcome), true};
    }
    return {std::move(loaded.Contents), {}, false};
}

// The message may be a note on a file that did load, such as a cut last row, so contents and
// message are passed on together.
FileLoadResult LoadCsv(const std::filesystem::path& path, const ChannelScalings& scalings) {
    CsvLoadResult loaded = LoadCsvCapture(path, scalings);
    return {std::move(loaded.Contents), std::move(loaded.Message), false};
}

// Entries must follow the order of FileFormat: the static_assert below rejects any entry away from
// its value. The analysis export and MATLAB have no loader, so they are save-only and left out of
// LoadFilter.
constexpr FileFormatInfo kFormats[] = {
    {FileFormat::CaptureFile, QLatin1StringView("dat"), QLatin1StringView("Data(*.dat)|*.dat"),
     LoadCapture,
     [](const QString& path, const ChannelTraces& traces, const ExportDescription& description) {
         return SaveCaptureFile(path, traces, description.Configs);
     },
     [](SaveStream& output, const ChannelTraces& traces, const ExportDescription& description) {
         output.Writer().Write(EncodeCaptureFile(traces, description.Configs));
     }},
    {FileFormat::AnalysisExport, QLatin1StringView("mdt"), QLatin1StringView("Data(*.mdt)|*.mdt"),
     nullptr,
     [](const QString& path, const ChannelTraces& traces, const ExportDescription&) {
         return SaveAnalysisExport(path, traces);
     },
     [](SaveStream& output, const ChannelTraces& traces, const ExportDescription&) {
         output.Writer().Write(EncodeAnalysisExport(traces));
     }},
    {FileFormat::Csv, QLatin1StringView("csv"), QLatin1StringView("CSV (*.csv)|*.csv"), LoadCsv,
     SaveCsvExport,
     [](SaveStream& output, const ChannelTraces& traces, const ExportDescription& description) {
         WriteCsv(output.Writer(), traces, description);
     }},
    {FileFormat::Matlab, QLatin1StringView("mat"), QLatin1StringView("MATLAB (*.mat)|*.mat"),
     nullptr, SaveMatExport, WriteMatFile},
};

// FileFormatInfoOf finds a format at its own place.
static_assert([] {
    for (std::size_t i = 0; i < std::size(kFormats); ++i) {
        if (static_cast<std::size_t>(kFormats[i].format) != i) {
            return false;
        }
    }
    return true;
}());

}  // namespace

std::span<const FileFormatInfo> FileFormats() {
    return kFormats;
}

const FileFormatInfo& FileFormatInfoOf(FileFormat format) {
    return kFormats[static_cast<std::size_t>(format)];
}

// Matches a case-insensitive suffix in table order, so "trace.CSV" gives Csv; a path with no
// listed extension gives nothing.
std::optional<FileFormat> FileFormatOf(const std::filesystem::path& path) {
    const QString shown = ShownPath(path);
    for (const FileFormatInfo& info : kFormats) {
        if (shown.endsWith(u'.' + info.extension, Qt::CaseInsensitive)) {
            return info.format;
        }
    }
    return std::nullopt;
}

QString LoadFilter() {
    QStringList filters;
    for (const FileFormatInfo& info : kFormats) {
        if (info.load != nullptr) {
            filters.append(info.filter);
        }
    }
    // The separator is the same '|' used inside each filter, giving for example
    // "Data(*.dat)|*.dat|CSV (*.csv)|*.csv".
    return filters.join(u'|');
}

FileLoadResult LoadFile(const std::filesystem::path& path, const ChannelScalings& scalings) {
    const std::optional<FileFormat> format = FileFormatOf(path);
    // A .mdt or .mat path, whose format has no loader, falls back to the capture file reader just
    // as an unknown extension does.
    const FileFormatInfo& chosen = format && FileFormatInfoOf(*format).load != nullptr
                                       ? FileFormatInfoOf(*format)
                                       : FileFormatInfoOf(FileFormat::CaptureFile);
    return chosen.load(path, scalings);
}

}  // namespace tracelet
