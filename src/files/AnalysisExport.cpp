/*
 * Builds the analysis export whole in memory: the point count, then each trace's samples in turn.
 * SaveAtomically then stores the bytes.
 */
#include "AnalysisExport.h"

#include "FileBytes.h"

namespace tracelet {

QByteArray EncodeAnalysisExport(const ChannelTraces& traces) {
    const std::int32_t pointCount = traces.GetCount();
    QByteArray bytes;
    // Room for the count field plus 2 bytes per sample in each of four channels.
    bytes.reserve(4 + 8 * static_cast<qsizetype>(pointCount));
    AppendU32(bytes, static_cast<std::uint32_t>(pointCount));
    for (const ChannelTrace& trace : traces) {
        for (std::int32_t i = 0; i < pointCount; ++i) {
            AppendI16(bytes, trace.Sample(i));
        }
    }
    return bytes;
}

SaveResult SaveAnalysisExport(const QString& path, const ChannelTraces& traces) {
    return SaveAtomically(path, EncodeAnalysisExport(traces));
}

}  // namespace tracelet
