#include "CsvImport.h"

#include "CsvExport.h"
#include "NativePath.h"
#include "RegularFile.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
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

template <typename Number>
bool ReadNumber(QByteArrayView cell, Number& number) {
    const char* end = cell.data() + cell.size();
    const auto [ptr, error] = std::from_chars(cell.data(), end, number);
    return error == std::errc() && ptr == end;
}

// A word as a signed or an unsigned channel prints it, -32768..65535: 65535 and -1 are the same
// word, so either reading gives it back exactly.
bool ReadWord(QByteArrayView cell, std::int16_t& word) {
    std::int32_t number = 0;
    if (!ReadNumber(cell, number) || number < -32768 || number > 65535) {
        return false;
    }
    word = static_cast<std::int16_t>(static_cast<std::uint16_t>(number));
    return true;
}

// X counts samples: whole numbers, within what a double holds exactly.
constexpr std::int64_t kLargestX = std::int64_t{1} << 53;

bool ReadX(QByteArrayView cell) {
    std::int64_t x = 0;
    return ReadNumber(cell, x) && x >= -kLargestX && x <= kLargestX;
}

bool ReadTime(QByteArrayView cell) {
    double time = 0;
    return ReadNumber(cell, time) && std::isfinite(time);
}

// The one word whose engineering value the writer prints as exactly this text; nothing when no
// word or more than one does.
std::optional<std::int16_t> WordOfValue(QByteArrayView cell, const ChannelScaling& scaling) {
    double value = 0;
    if (!ReadNumber(cell, value)) {
        return std::nullopt;
    }
    const std::int32_t lowest = scaling.Signed ? -32768 : 0;
    const std::int32_t highest = lowest + 65535;
    // Inverting the scaling lands on the word or, after rounding, next to it; the text decides.
    const double estimate = (value - scaling.Offset) / scaling.Slope();
    if (!std::isfinite(estimate) || estimate < lowest - 2.0 || estimate > highest + 2.0) {
        return std::nullopt;
    }
    const auto wordOf = [](std::int32_t integer) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(integer));
    };
    const auto printsAsCell = [&](std::int32_t integer) {
        if (integer < lowest || integer > highest) {
            return false;
        }
        char text[kMaxCsvValueSize];
        const char* end = FormatCsvValue(text, text + sizeof text, scaling, wordOf(integer));
        return QByteArrayView(text, end - text) == cell;
    };
    const auto nearest = static_cast<std::int32_t>(std::lround(estimate));
    for (const std::int32_t integer : {nearest, nearest - 1, nearest + 1}) {
        if (printsAsCell(integer)) {
            // The values rise or fall with the word, so a neighbour is the only other candidate.
            if (printsAsCell(integer - 1) || printsAsCell(integer + 1)) {
                return std::nullopt;
            }
            return wordOf(integer);
        }
    }
    return std::nullopt;
}

constexpr auto kKept = static_cast<std::size_t>(kCaptureMaxPoints);

// The last kKept rows, in a ring, so a recording of any length reads in bounded memory.
void Keep(std::vector<std::int16_t>& ring, std::size_t row, std::int16_t word) {
    if (row < kKept) {
        ring.push_back(word);
    } else {
        ring[row % kKept] = word;
    }
}

// A cell that cannot be read: its line, its text, and whether it failed as a scaled value.
struct UnreadCell {
    std::int64_t line;
    QByteArray text;
    bool scaled;
};

// One channel column. A scaled channel's cells read back through its scaling, as the writer
// wrote them; only when one does not and every cell is a whole word in -32768..65535 (a file
// written before the scaling was set) do they read as words. An unscaled channel's cells must be
// words. Both readings are kept while both hold, so the choice needs no second pass over the file.
class ChannelColumn {
  public:
    explicit ChannelColumn(const ChannelScaling& scaling)
        : scaling_(scaling), valuesHold_(!scaling.IsIdentity()) {}

    // Reads the cell of a row (0 the first); the cell that makes the file unreadable, if any.
    std::optional<UnreadCell> Add(QByteArrayView cell, std::int64_t line, std::size_t row) {
        std::int16_t word = 0;
        if (wordsHold_ && ReadWord(cell, word)) {
            Keep(words_, row, word);
        } else if (wordsHold_) {
            wordsHold_ = false;
            words_ = {};
            if (scaling_.IsIdentity()) {
                firstUnread_ = UnreadCell{line, {}, false};
            }
        }
        if (valuesHold_) {
            if (const std::optional<std::int16_t> back = WordOfValue(cell, scaling_)) {
                Keep(values_, row, *back);
            } else {
                valuesHold_ = false;
                values_ = {};
                firstUnread_ = UnreadCell{line, cell.toByteArray(), true};
            }
        }
        return wordsHold_ || valuesHold_ ? std::nullopt : firstUnread_;
    }

    // The kept rows, oldest first.
    std::vector<std::int16_t> TakeSamples(std::size_t rows) {
        std::vector<std::int16_t> samples = std::move(valuesHold_ ? values_ : words_);
        if (rows > kKept) {
            // The oldest kept row is the one the ring would overwrite next.
            std::rotate(samples.begin(),
                        samples.begin() + static_cast<std::ptrdiff_t>(rows % kKept), samples.end());
        }
        return samples;
    }

  private:
    ChannelScaling scaling_;
    bool wordsHold_ = true;
    bool valuesHold_;
    std::vector<std::int16_t> words_;
    std::vector<std::int16_t> values_;  // read back through the scaling
    std::optional<UnreadCell> firstUnread_;
};

// The writer's rows are a few hundred bytes and its header at most a few thousand; a longer line
// is no recorded CSV (a file without line ends, or zeros that a power cut left), and is refused
// before it is held whole.
constexpr qint64 kMaxHeaderBytes = 64 * 1024;
constexpr qint64 kMaxRowBytes = 4096;

// One line of the file, without its line end.
struct Line {
    enum class Kind {
        Whole,
        Cut,      // the file ends inside it: no line end follows
        TooLong,  // longer than its bound; its text is not kept
        None,     // the file has ended
    };
    Kind kind;
    QByteArray text;
};

Line ReadLine(QIODevice& device, qint64 maxBytes) {
    // Room for the line end and for one byte more, which tells a line that is too long.
    QByteArray text = device.readLine(maxBytes + 3);
    const bool ended = text.endsWith('\n');
    while (text.endsWith('\n') || text.endsWith('\r')) {
        text.chop(1);
    }
    if (text.size() > maxBytes || (!ended && !device.atEnd())) {
        return {Line::Kind::TooLong, {}};
    }
    if (ended) {
        return {Line::Kind::Whole, std::move(text)};
    }
    return {text.isEmpty() ? Line::Kind::None : Line::Kind::Cut, std::move(text)};
}

QString TooLongText(const QString& shown, std::int64_t line, qint64 maxBytes) {
    return QStringLiteral(
               "%1, line %2: longer than %3 bytes, which no line of a recorded CSV "
               "file is")
        .arg(shown, QString::number(line), QString::number(maxBytes));
}

// How many columns from `first` on are derived channels, "Title [unit] (D1)".."(D4)", before
// the burst column when there is one.
qsizetype DerivedColumnCount(const QStringList& header, qsizetype first, bool bursts) {
    const qsizetype end = header.size() - (bursts ? 1 : 0);
    qsizetype count = 0;
    for (qsizetype column = first; column < end && count < qsizetype{kDerivedCount}; ++column) {
        bool named = false;
        for (std::size_t k = 0; k < kDerivedCount && !named; ++k) {
            named = header[column].endsWith(QStringLiteral(" (%1)").arg(DerivedName(k)));
        }
        if (!named) {
            break;
        }
        ++count;
    }
    return count;
}

// The time column's header: "t [s]", perhaps followed by what the period is.
bool IsTimeColumn(const QString& cell) {
    const QString name = QStringLiteral("t [s]");
    return cell == name || cell.startsWith(name + QLatin1Char(' '));
}

}  // namespace

CsvLoadResult ReadCsvCapture(QIODevice& device, const QString& shown,
                             const ChannelScalings& scalings) {
    const Line headerLine = ReadLine(device, kMaxHeaderBytes);
    if (headerLine.kind == Line::Kind::TooLong) {
        return {std::nullopt, TooLongText(shown, 1, kMaxHeaderBytes)};
    }
    const QStringList header = HeaderCells(headerLine.text);
    const bool timed = header.size() > 1 && IsTimeColumn(header[1]);
    const qsizetype firstChannel = timed ? 2 : 1;
    CaptureContents contents;
    // A recording of recorder bursts ends with the burst number, which the capture leaves out.
    const bool bursts = header.size() > 1 && header.last() == QLatin1String(kCsvBurstColumn);
    // Derived channels follow the four; they are computed from the words, so they are skipped.
    const qsizetype derived =
        DerivedColumnCount(header, firstChannel + qsizetype{kChannelCount}, bursts);
    bool headerOk =
        !header.isEmpty() && header[0] == QStringLiteral("x") &&
        header.size() == firstChannel + qsizetype{kChannelCount} + derived + (bursts ? 1 : 0);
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

    const auto refused = [&](std::int64_t line, const QString& why) {
        return CsvLoadResult{
            std::nullopt, QStringLiteral("%1, line %2: %3").arg(shown, QString::number(line), why)};
    };
    const QString notWords =
        QStringLiteral(
            "every row must hold X%1 and four whole numbers in -32768..65535 (a scaled "
            "channel's values cannot be read back)")
            .arg(timed ? QStringLiteral(", the time") : QString());
    std::array columns{ChannelColumn(scalings[0]), ChannelColumn(scalings[1]),
                       ChannelColumn(scalings[2]), ChannelColumn(scalings[3])};
    std::size_t rows = 0;
    std::int64_t firstEmptyLine = 0;  // 0 while every line so far held a row
    bool lastLineCut = false;
    for (std::int64_t line = 2;; ++line) {
        const Line next = ReadLine(device, kMaxRowBytes);
        if (next.kind == Line::Kind::None) {
            break;
        }
        if (next.kind == Line::Kind::TooLong) {
            return {std::nullopt, TooLongText(shown, line, kMaxRowBytes)};
        }
        // Empty lines may end the file, nothing else may follow one.
        if (next.text.isEmpty()) {
            firstEmptyLine = firstEmptyLine == 0 ? line : firstEmptyLine;
            continue;
        }
        if (firstEmptyLine != 0) {
            return refused(firstEmptyLine, notWords);
        }
        // The writer ends every row, so a row without its line end was cut short (a full disk, a
        // crash) and may hold a cut number: it is left out.
        if (next.kind == Line::Kind::Cut) {
            lastLineCut = true;
            break;
        }
        const QList<QByteArray> cells = next.text.split(',');
        if (cells.size() != header.size()) {
            return refused(line, notWords);
        }
        if (!ReadX(cells[0])) {
            return refused(line, QStringLiteral("X must be a whole number from %1 to %2")
                                     .arg(-kLargestX)
                                     .arg(kLargestX));
        }
        if (timed && !ReadTime(cells[1])) {
            return refused(line, QStringLiteral("the time must be a finite number"));
        }
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            const std::optional<UnreadCell> unread =
                columns[c].Add(cells[firstChannel + static_cast<qsizetype>(c)], line, rows);
            if (unread && !unread->scaled) {
                return refused(line, notWords);
            }
            if (unread) {
                return refused(unread->line,
                               QStringLiteral("CH%1's value %2 is not what its scaling gives for "
                                              "any one word, so it cannot be read back")
                                   .arg(QString::number(c + 1), QString::fromUtf8(unread->text)));
            }
        }
        ++rows;
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        contents.Channels[c].Samples = columns[c].TakeSamples(rows);
    }
    const QLocale locale(QLocale::English);
    QStringList notes;
    if (lastLineCut) {
        notes += QStringLiteral(
                     "%1: the last line is cut off (the file ends inside a row) and was "
                     "left out; %2 whole rows were read")
                     .arg(shown, locale.toString(static_cast<qulonglong>(rows)));
    }
    if (rows > kKept) {
        notes += QStringLiteral("%1 holds %2 rows; a capture keeps the last %3 of them")
                     .arg(shown, locale.toString(static_cast<qulonglong>(rows)),
                          locale.toString(static_cast<qulonglong>(kKept)));
    }
    return {std::move(contents), notes.join(QLatin1Char('\n'))};
}

CsvLoadResult LoadCsvCapture(const std::filesystem::path& path, const ChannelScalings& scalings) {
    const QString shown = ShownPath(path);
    QFile file;
    if (!OpenRegularFileForReading(path, file)) {
        return {std::nullopt, QStringLiteral("Can't open %1").arg(shown)};
    }
    CsvLoadResult result = ReadCsvCapture(file, shown, scalings);
    if (file.error() != QFileDevice::NoError) {
        return {std::nullopt, QStringLiteral("Can't read %1").arg(shown)};
    }
    return result;
}

}  // namespace tracelet
