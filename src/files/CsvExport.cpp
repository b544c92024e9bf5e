#include "CsvExport.h"

#include <charconv>

namespace tracelet {

namespace {

constexpr qsizetype kChunkSize = 64 * 1024;
// X (at most 309 digits for a double) and four values of at most 6 characters, with separators.
constexpr qsizetype kMaxRowSize = 320 + 4 * 7 + 1;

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

CsvWriter::CsvWriter(CheckedWriter& writer, const ChannelConfigs& configs) : writer_(writer) {
    pending_.reserve(kChunkSize + kMaxRowSize);
    pending_.append('x');
    for (const ChannelConfig& config : configs) {
        pending_ += ',' + CsvField(config.Title);
    }
    pending_ += '\n';
}

void CsvWriter::AddRow(double x, const SampleValues& samples) {
    if (writer_.Failed()) {
        return;  // nothing more can reach the file
    }
    char row[kMaxRowSize];
    char* end = std::to_chars(row, row + sizeof row, x, std::chars_format::fixed, 0).ptr;
    for (const std::int16_t sample : samples) {
        *end++ = ',';
        end = std::to_chars(end, row + sizeof row, sample).ptr;
    }
    *end++ = '\n';
    pending_.append(row, end - row);
    if (pending_.size() >= kChunkSize) {
        writer_.Write(pending_);
        pending_.resize(0);  // keeps the room for the next piece
    }
}

bool CsvWriter::Flush() {
    writer_.Write(pending_);
    pending_.resize(0);
    return writer_.Flush();
}

void WriteCsv(CheckedWriter& writer, const ChannelTraces& traces, const ChannelConfigs& configs) {
    CsvWriter csv(writer, configs);
    const std::int32_t pointCount = traces.GetCount();
    for (std::int32_t i = 0; i < pointCount; ++i) {
        SampleValues samples;
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            samples[c] = traces[c].Sample(i);
        }
        csv.AddRow(traces[0].GetDataX(i), samples);
    }
    csv.Flush();
}

SaveResult SaveCsvExport(const QString& path, const ChannelTraces& traces,
                         const ChannelConfigs& configs) {
    return SaveAtomically(path, [&](CheckedWriter& writer) { WriteCsv(writer, traces, configs); });
}

}  // namespace tracelet
