#include "CsvExport.h"

#include "acquisition/ChannelAddress.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tracelet {

namespace {

QByteArray PeriodSourceName(PeriodSource source) {
    switch (source) {
        case PeriodSource::Typed:
            break;
        case PeriodSource::Stated:
            return "stated";
        case PeriodSource::Measured:
            return "measured";
    }
    return "typed";
}

constexpr qsizetype kChunkSize = 64 * 1024;
// X (at most 309 digits for a double), the time, four values and four derived values of at most
// 24 characters each, with separators, and the burst number.
constexpr qsizetype kMaxRowSize = 320 + 10 * (kMaxCsvValueSize + 1) + 1;

QString ColumnName(const ChannelConfig& config, const ChannelScaling& scaling) {
    QString name = config.Title;
    if (!scaling.Unit.isEmpty()) {
        name += QStringLiteral(" [%1]").arg(scaling.Unit);
    }
    return name + QStringLiteral(" (%1)").arg(FormatAddress(config.Address));
}

QString DerivedColumnName(const DerivedChannels& channels, std::size_t k) {
    QString name = DerivedTitle(channels, k);
    if (!channels[k].Unit.isEmpty()) {
        name += QStringLiteral(" [%1]").arg(channels[k].Unit);
    }
    return name + QStringLiteral(" (%1)").arg(DerivedName(k));
}

// The host clock tells a period to a few parts in a million at best; more digits would only be
// noise, and a rounded period gives round times.
constexpr int kMeasuredPeriodDigits = 6;
// Whole numbers up to 2^53 and powers of ten up to 10^22 are exact doubles.
constexpr double kExactWhole = 9007199254740992.0;
constexpr std::array<double, 23> kPowersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double RoundToDigits(double value, int digits) {
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
    double rounded = value;
    std::from_chars(text, end.ptr, rounded);
    return rounded;
}

}  // namespace

CsvTime::CsvTime(double periodSeconds) : period_(periodSeconds) {
    // The shortest decimal in scientific form, "6.25e-05": its digits without the point are the
    // mantissa, and each digit after the point lowers the exponent by one.
    char text[32];
    const char* const end =
        std::to_chars(text, text + sizeof text, periodSeconds, std::chars_format::scientific).ptr;
    const char* const e = std::find(static_cast<const char*>(text), end, 'e');
    if (e == end) {
        return;  // not finite: At() falls back to the product
    }
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent_);
    char digits[32];
    char* out = digits;
    for (const char* c = text; c != e; ++c) {
        if (*c == '.') {
            exponent_ -= static_cast<int>(e - c - 1);
        } else {
            *out++ = *c;
        }
    }
    std::from_chars(digits, out, mantissa_);
}

double CsvTime::At(double x) const {
    // x times the decimal period, rounded once: 9 samples of 0.001 s are 0.009 s, where the
    // product of the doubles would be 0.009000000000000001.
    const double scaled = x * mantissa_;
    if (mantissa_ != 0.0 && std::abs(scaled) < kExactWhole && std::trunc(x) == x &&
        static_cast<std::size_t>(std::abs(exponent_)) < kPowersOfTen.size()) {
        const double power = kPowersOfTen[static_cast<std::size_t>(std::abs(exponent_))];
        return exponent_ < 0 ? scaled / power : scaled * power;
    }
    return x * period_;
}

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

char* FormatCsvValue(char* first, char* last, const ChannelScaling& scaling, std::int16_t word) {
    return scaling.IsIdentity() ? std::to_chars(first, last, word).ptr
                                : std::to_chars(first, last, scaling.Value(word)).ptr;
}

CsvWriter::CsvWriter(CheckedWriter& writer, const ExportDescription& description, bool burstColumn)
    : writer_(writer), scalings_(description.Scalings) {
    pending_.reserve(kChunkSize + kMaxRowSize);
    pending_.append('x');
    if (const std::optional<double> period = description.PeriodSeconds) {
        const bool measured = description.PeriodFrom == PeriodSource::Measured;
        const double used = measured ? RoundToDigits(*period, kMeasuredPeriodDigits) : *period;
        time_.emplace(used);
        char text[32];
        const char* const end = std::to_chars(text, text + sizeof text, used).ptr;
        pending_ += ",t [s] (" + PeriodSourceName(description.PeriodFrom) + " period " +
                    QByteArray(text, end - text) + " s)";
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        pending_ += ',' + CsvField(ColumnName(description.Configs[c], scalings_[c]));
    }
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        derivedColumns_[k] = description.Derived[k].Defined();
        if (derivedColumns_[k]) {
            pending_ += ',' + CsvField(DerivedColumnName(description.Derived, k));
            if (!derived_) {
                derived_.emplace(description.Derived, scalings_);
            }
        }
    }
    if (burstColumn) {
        pending_ += "," + QByteArray(kCsvBurstColumn);
        burst_ = 0;
    }
    pending_ += '\n';
}

void CsvWriter::AddRow(double x, const SampleValues& samples) {
    if (writer_.Failed()) {
        return;  // nothing more can reach the file
    }
    char row[kMaxRowSize];
    char* const last = row + sizeof row - 1;  // the line end always fits
    char* end = std::to_chars(row, last, x, std::chars_format::fixed, 0).ptr;
    if (time_) {
        *end++ = ',';
        end = std::to_chars(end, last, time_->At(x)).ptr;
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        *end++ = ',';
        end = FormatCsvValue(end, last, scalings_[c], samples[c]);
    }
    if (derived_) {
        const std::array<double, kDerivedCount> values = derived_->Evaluate(samples);
        for (std::size_t k = 0; k < kDerivedCount; ++k) {
            if (derivedColumns_[k]) {
                *end++ = ',';
                end = std::to_chars(end, last, values[k]).ptr;
            }
        }
    }
    if (burst_) {
        *end++ = ',';
        end = std::to_chars(end, last, *burst_).ptr;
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
