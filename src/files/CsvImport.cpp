#include "CsvImport.h"

#include "NativePath.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tracelet {

namespace {

// The header's cells; a quoted cell may hold commas and doubled quotes.
QStringList HeaderCells(const QByteArray& row) {
    QStringList cells;
    QByteArray cell;
    bool quoted = false;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            cell += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells += QString::fromUtf8(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells += QString::fromUtf8(cell);
    return cells;
}

// "Title [unit] (ADDRESS)" -> title and address.
std::optional<CaptureChannel> ChannelOf(const QString& column) {
    const qsizetype open = column.lastIndexOf(QStringLiteral(" ("));
    if (open < 0 || !column.endsWith(QLatin1Char(')'))) {
        return std::nullopt;
    }
    bool ok = false;
    const QString hex = column.mid(open + 2, column.size() - open - 3);
    const std::uint32_t address = hex.toUInt(&ok, 16);
    if (!ok || hex.size() != 8) {
        return std::nullopt;
    }
    QString title = column.left(open);
    if (const qsizetype unit = title.lastIndexOf(QStringLiteral(" ["));
        unit >= 0 && title.endsWith(QLatin1Char(']'))) {
        title.truncate(unit);
    }
    return CaptureChannel{title, address, 1, {}};
}

bool ReadWord(QByteArrayView cell, std::int16_t& word) {
    const char* end = cell.data() + cell.size();
    const auto [ptr, error] = std::from_chars(cell.data(), end, word);
    return error == std::errc() && ptr == end;
}

bool ReadNumber(QByteArrayView cell) {
    double number = 0;
    const char* end = cell.data() + cell.size();
    const auto [ptr, error] = std::from_chars(cell.data(), end, number);
    return error == std::errc() && ptr == end;
}

QByteArray WithoutLineEnd(QByteArray row) {
    while (row.endsWith('\n') || row.endsWith('\r')) {
        row.chop(1);
    }
    return row;
}

}  // namespace

CsvLoadResult LoadCsvCapture(const std::filesystem::path& path) {
    const QString shown = ShownPath(path);
    QFile file;
    if (!OpenRegularFileForReading(path, file)) {
        return {std::nullopt, QStringLiteral("Can't open %1").arg(shown)};
    }
    const QStringList header = HeaderCells(WithoutLineEnd(file.readLine()));
    const bool timed = header.size() > 1 && header[1] == QStringLiteral("t [s]");
    const qsizetype firstChannel = timed ? 2 : 1;
    CaptureContents contents;
    bool headerOk = !header.isEmpty() && header[0] == QStringLiteral("x") &&
                    header.size() == firstChannel + qsizetype{kChannelCount};
    for (std::size_t c = 0; headerOk && c < kChannelCount; ++c) {
        const std::optional<CaptureChannel> channel =
            ChannelOf(header[firstChannel + static_cast<qsizetype>(c)]);
        headerOk = channel.has_value();
        if (channel) {
            contents.Channels[c] = *channel;
        }
    }
    if (!headerOk) {
        return {std::nullopt,
                QStringLiteral("%1 is not a recorded CSV file: its first row must be x, "
                               "optionally t [s], then four columns \"Title (ADDRESS)\"")
                    .arg(shown)};
    }

    // The last kCaptureMaxPoints rows, in a ring, so a recording of any length reads in bounded
    // memory.
    constexpr auto kKept = static_cast<std::size_t>(kCaptureMaxPoints);
    std::array<std::vector<std::int16_t>, kChannelCount> ring;
    std::size_t rows = 0;
    for (std::int64_t line = 2; !file.atEnd(); ++line) {
        const QByteArray row = WithoutLineEnd(file.readLine());
        const QList<QByteArray> cells = row.split(',');
        bool ok = cells.size() == header.size() && ReadNumber(cells[0]);
        std::array<std::int16_t, kChannelCount> words{};
        for (std::size_t c = 0; ok && c < kChannelCount; ++c) {
            ok = ReadWord(cells[firstChannel + static_cast<qsizetype>(c)], words[c]);
        }
        if (!ok) {
            return {std::nullopt,
                    QStringLiteral("%1, line %2: every row must hold X%3 and four whole numbers "
                                   "in -32768..32767 (a scaled channel's values cannot be read "
                                   "back)")
                        .arg(shown)
                        .arg(line)
                        .arg(timed ? QStringLiteral(", the time") : QString())};
        }
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            if (rows < kKept) {
                ring[c].push_back(words[c]);
            } else {
                ring[c][rows % kKept] = words[c];
            }
        }
        ++rows;
    }
    if (file.error() != QFileDevice::NoError) {
        return {std::nullopt, QStringLiteral("Can't read %1").arg(shown)};
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        auto& samples = ring[c];
        if (rows > kKept) {
            // The oldest kept row is the one the ring would overwrite next.
            std::rotate(samples.begin(),
                        samples.begin() + static_cast<std::ptrdiff_t>(rows % kKept), samples.end());
        }
        contents.Channels[c].Samples = std::move(samples);
    }
    CsvLoadResult result{std::move(contents), {}};
    if (rows > kKept) {
        const QLocale locale(QLocale::English);
        result.Message = QStringLiteral("%1 holds %2 rows; a capture keeps the last %3 of them")
                             .arg(shown, locale.toString(static_cast<qulonglong>(rows)),
                                  locale.toString(static_cast<qulonglong>(kKept)));
    }
    return result;
}

}  // namespace tracelet
