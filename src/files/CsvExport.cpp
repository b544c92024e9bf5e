#include "CsvExport.h"

#include "acquisition/ChannelAddress.h"

#include <charconv>

namespace tracelet {

namespace {

constexpr qsizetype kChunkSize = 64 * 1024;
// X (at most 309 digits for a double), the time and four values of at most 24 characters each,
// with separators.
constexpr qsizetype kMaxRowSize = 320 + 5 * (kMaxCsvValueSize + 1) + 1;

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

QString ColumnName(const ChannelConfig& config, const ChannelScaling& scaling) {
    QString name = config.Title;
    if (!scaling.Unit.isEmpty()) {
        name += QStringLiteral(" [%1]").arg(scaling.Unit);
    }
    return name + QStringLiteral(" (%1)").arg(FormatAddress(config.Address));
}

}  // namespace

char* FormatCsvValue(char* first, char* last, const ChannelScaling& scaling, std::int16_t word) {
    return scaling.IsIdentity() ? std::to_chars(first, last, word).ptr
                                : std::to_chars(first, last, scaling.Value(word)).ptr;
}

CsvWriter::CsvWriter(CheckedWriter& writer, const ExportDescription& description)
    : writer_(writer), scalings_(description.Scalings), period_(description.PeriodSeconds) {
    pending_.reserve(kChunkSize + kMaxRowSize);
    pending_.append('x');
    if (period_) {
        pending_.append(",t [s]");
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        pending_ += ',' + CsvField(ColumnName(description.Configs[c], scalings_[c]));
    }
    pending_ += '\n';
}

void CsvWriter::AddRow(double x, const SampleValues& samples) {
    if (writer_.Failed()) {
        return;  // nothing more can reach the file
    }
    char row[kMaxRowSize];
    char* const last = row + sizeof row;
    char* end = std::to_chars(row, last, x, std::chars_format::fixed, 0).ptr;
    if (period_) {
        *end++ = ',';
        end = std::to_chars(end, last, x * *period_).ptr;
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        *end++ = ',';
        end = FormatCsvValue(end, last, scalings_[c], samples[c]);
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

void WriteCsv(CheckedWriter& writer, const ChannelTraces& traces,
              const ExportDescription& description) {
    CsvWriter csv(writer, description);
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
                         const ExportDescription& description) {
    return SaveAtomically(path,
                          [&](CheckedWriter& writer) { WriteCsv(writer, traces, description); });
}

}  // namespace tracelet
