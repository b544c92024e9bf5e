#include "CsvExport.h"

namespace tracelet {

namespace {

// Rows are gathered in pieces of about this size, so a full ring never sits in memory as text.
constexpr qsizetype kChunkSize = 64 * 1024;

QByteArray CsvField(const QString& text) {
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') ||
        field.contains('\r')) {
        field.replace("\"", "\"\"");
        field.prepend('"');
        field.append('"');
    }
    return field;
}

}  // namespace

SaveResult SaveCsvExport(const QString& path, const ChannelTraces& traces,
                         const ChannelConfigs& configs) {
    return SaveAtomically(path, [&](CheckedWriter& writer) {
        QByteArray chunk = "x";
        for (const ChannelConfig& config : configs) {
            chunk += ',' + CsvField(config.Title);
        }
        chunk += '\n';

        const std::int32_t pointCount = traces.GetCount();
        for (std::int32_t i = 0; i < pointCount; ++i) {
            chunk += QByteArray::number(traces[0].GetDataX(i), 'f', 0);
            for (const ChannelTrace& trace : traces) {
                chunk += ',' + QByteArray::number(trace.Sample(i));
            }
            chunk += '\n';
            if (chunk.size() >= kChunkSize) {
                if (!writer.Write(chunk)) {
                    return;
                }
                chunk.resize(0);  // keeps the room for the next piece
            }
        }
        writer.Write(chunk);
    });
}

}  // namespace tracelet
