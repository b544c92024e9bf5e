#pragma once

#include "AtomicSave.h"
#include "ExportDescription.h"

#include "acquisition/ChannelTraces.h"
#include "measure/DerivedEvaluator.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace tracelet {

// The most characters a channel's value takes in a row: a double in its shortest form.
inline constexpr int kMaxCsvValueSize = 24;
// The last column of a recording of recorder bursts.
inline constexpr char kCsvBurstColumn[] = "burst";

// A header cell in UTF-8, quoted when it holds a comma, a quote or a line break.
QByteArray CsvField(const QString& text);

// A channel's value as a row holds it: the word itself unless the channel is scaled, else the
// shortest text that reads back as the engineering value exactly. Writes from first, returns the
// end; at most kMaxCsvValueSize characters.
char* FormatCsvValue(char* first, char* last, const ChannelScaling& scaling, std::int16_t word);

// The time of sample x for a period: x times the period's shortest decimal, rounded once, so that
// the column prints the decimal a user expects ("0.009", never "0.009000000000000001").
class CsvTime {
  public:
    explicit CsvTime(double periodSeconds);
    double At(double x) const;

  private:
    double period_;
    double mantissa_ = 0.0;  // the period is mantissa_ * 10^exponent_, mantissa_ whole
    int exponent_ = 0;
};

// Comma-separated text for spreadsheets and scripts. One header row: "x", when the period is
// known "t [s] (typed period 0.001 s)" or "t [s] (measured period 0.00100012 s)" (a measured
// period rounded to 6 digits, which the times then follow), then per channel its title, its unit in
// brackets when it has one and its address in parentheses ("Sine [V] (20000000)"; quoted when that
// holds a comma, quote or line break), then each defined derived channel the same way with its name
// in parentheses ("Speed [rpm] (D1)"). Then one row per point: its X, its time (X times the period)
// when known, the four values, as engineering values when a channel has scaling and as the words
// themselves when not, and the derived values ("nan" or "inf" where there is no number). UTF-8,
// lines end in "\n".
//
// The writer takes rows one at a time, from stored traces or as a run adds points (it listens to
// the traces), and gathers them into pieces of about 64 KiB for the file, so a row costs no
// allocation and a long run never sits in memory as text.
class CsvWriter : public PointListener {
  public:
    // Starts with the header row; with `burstColumn` every row ends with the number of the
    // recorder burst it belongs to (0: a live frame).
    CsvWriter(CheckedWriter& writer, const ExportDescription& description,
              bool burstColumn = false);

    void SetBurst(std::uint32_t number) { burst_ = number; }

    void AddRow(double x, const SampleValues& samples);
    void PointAdded(double x, const SampleValues& samples) override { AddRow(x, samples); }

    // Hands the gathered rows to the file and flushes it; false once any write has failed.
    bool Flush();

  private:
    CheckedWriter& writer_;
    ChannelScalings scalings_;
    std::optional<CsvTime> time_;
    // Only when a derived channel is defined; then its columns follow the channels'.
    std::optional<DerivedEvaluator> derived_;
    std::array<bool, kDerivedCount> derivedColumns_{};
    QByteArray pending_;
    std::optional<std::uint32_t> burst_;
};

// Every point the traces hold, oldest first, then a flush.
void WriteCsv(CheckedWriter& writer, const ChannelTraces& traces,
              const ExportDescription& description);

SaveResult SaveCsvExport(const QString& path, const ChannelTraces& traces,
                         const ExportDescription& description);

}  // namespace tracelet
