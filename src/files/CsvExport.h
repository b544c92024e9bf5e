#pragma once

#include "AtomicSave.h"

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"

#include <QByteArray>
#include <QString>

namespace tracelet {

// Comma-separated text for spreadsheets and scripts: a header row "x" plus the four channel
// titles (quoted when a title holds a comma, quote or line break), then one row per point: its
// X and the four values. UTF-8, lines end in "\n".
//
// The writer takes rows one at a time, from stored traces or as a run adds points (it listens to
// the traces), and gathers them into pieces of about 64 KiB for the file, so a row costs no
// allocation and a long run never sits in memory as text.
class CsvWriter : public PointListener {
  public:
    // Starts with the header row.
    CsvWriter(CheckedWriter& writer, const ChannelConfigs& configs);

    void AddRow(double x, const SampleValues& samples);
    void PointAdded(double x, const SampleValues& samples) override { AddRow(x, samples); }

    // Hands the gathered rows to the file and flushes it; false once any write has failed.
    bool Flush();

  private:
    CheckedWriter& writer_;
    QByteArray pending_;
};

// Every point the traces hold, oldest first, then a flush.
void WriteCsv(CheckedWriter& writer, const ChannelTraces& traces, const ChannelConfigs& configs);

SaveResult SaveCsvExport(const QString& path, const ChannelTraces& traces,
                         const ChannelConfigs& configs);

}  // namespace tracelet
