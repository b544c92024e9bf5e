#include "OutputFormat.h"

#include "files/AnalysisExport.h"
#include "files/CaptureFile.h"
#include "files/CsvExport.h"
#include "files/NativePath.h"

#include <QFileInfo>

namespace tracelet::cli {

std::optional<OutputFormat> OutputFormatOf(const std::filesystem::path& path) {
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
    return std::nullopt;
}

void WriteOutput(OutputFormat format, CheckedWriter& writer, const ChannelTraces& traces,
                 const ChannelConfigs& configs) {
    switch (format) {
        case OutputFormat::CaptureFile:
            writer.Write(EncodeCaptureFile(traces, configs));
            return;
        case OutputFormat::AnalysisExport:
            writer.Write(EncodeAnalysisExport(traces));
            return;
        case OutputFormat::Csv:
            WriteCsv(writer, traces, configs);
            return;
    }
}

}  // namespace tracelet::cli
