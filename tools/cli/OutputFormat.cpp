/*
 * Picks an output format from a file name's extension, then writes the traces in that format into
 * an already opened save stream. OutputFormatOf is meant to be asked first, so a name that matches
 * no format can be refused before anything is written. WriteOutput then either encodes into the
 * stream's checked writer or, for MATLAB, gives the whole stream to its writer.
 */
#include "OutputFormat.h"

#include "files/AnalysisExport.h"
#include "files/CaptureFile.h"
#include "files/CsvExport.h"
#include "files/MatExport.h"
#include "files/NativePath.h"

#include <QFileInfo>

namespace tracelet::cli {

std::optional<OutputFormat> OutputFormatOf(const std::filesystem::path& path) {
    // The suffix follows the last dot and is lower-cased: "RUN.CSV" gives Csv, while
    // "trace.csv.gz" (suffix "gz") or a name with no dot gives nothing.
    const QString suffix = QFileInfo(ShownPath(path)).suffix().toLower();
    if (suffix == u"dat") {
        return OutputFormat::CaptureFile;
    }
    if (suffix == u"mdt") {
        return OutputFormat::AnalysisExport;
    }
    if (suffix == u"csv") {
        return OutputFormat::Csv;
    }
    if (suffix == u"mat") {
        return OutputFormat::Matlab;
    }
    return std::nullopt;
}

void WriteOutput(OutputFormat format, SaveStream& output, const ChannelTraces& traces,
                 const ExportDescription& description) {
    CheckedWriter& writer = output.Writer();
    switch (format) {
        case OutputFormat::CaptureFile:
            // Only the capture file takes the channel configurations; the analysis export is given
            // the traces alone.
            writer.Write(EncodeCaptureFile(traces, description.Configs));
            return;
        case OutputFormat::AnalysisExport:
            writer.Write(EncodeAnalysisExport(traces));
            return;
        case OutputFormat::Csv:
            WriteCsv(writer, traces, description);
            return;
        case OutputFormat::Matlab:
            WriteMatFile(output, traces, description);
            return;
    }
}

}  // namespace tracelet::cli
