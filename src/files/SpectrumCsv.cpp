/*
 * Saves a spectrum as CSV through SaveAtomically, building the text in memory and handing it to
 * the writer in pieces of about 64 KiB.
 */
#include "SpectrumCsv.h"

#include "CsvExport.h"

#include <charconv>

namespace tracelet {

namespace {

// Rows are gathered into pieces of about this size for the file.
constexpr qsizetype kChunkSize = 64 * 1024;

}  // namespace

SaveResult SaveSpectrumCsv(const QString& path, const QString& frequencyHeader, double binWidth,
                           std::span<const SpectrumColumn> columns) {
    return SaveAtomically(path, [&](CheckedWriter& writer) {
        QByteArray text = CsvField(frequencyHeader);
        for (const SpectrumColumn& column : columns) {
            text += ',' + CsvField(column.header);
        }
        text += '\n';
        // The bin count comes from the first column; with no columns only the frequency header row
        // is written.
        const std::size_t bins = columns.empty() ? 0 : columns.front().values.size();
        char number[32];
        for (std::size_t k = 0; k < bins; ++k) {
            // std::to_chars without a format gives the shortest text that reads back, so bin 3
            // with binWidth 0.5 gives "1.5"; 32 bytes hold any such double.
            text.append(number, std::to_chars(number, number + sizeof number,
                                              static_cast<double>(k) * binWidth)
                                        .ptr -
                                    number);
            for (const SpectrumColumn& column : columns) {
                text += ',';
                text.append(
                    number,
                    std::to_chars(number, number + sizeof number, column.values[k]).ptr - number);
            }
            text += '\n';
            if (text.size() >= kChunkSize) {
                writer.Write(text);
                text.clear();
            }
        }
        // The last, shorter piece; with no bins this is just the header row.
        writer.Write(text);
    });
}

}  // namespace tracelet
