#pragma once

#include "CaptureFile.h"

#include "measure/ChannelScaling.h"

#include <QIODevice>
#include <QString>

#include <filesystem>
#include <optional>

namespace tracelet {

// Reads back a CSV file as the CSV writer makes it: the header row "x", optionally "t [s]" (with
// anything after a blank, such as the period), then four channel columns "Title [unit]
// (ADDRESS)", perhaps derived channel columns "Title [unit] (D1)" (skipped: they follow from the
// words), and rows of X (a whole number), the time when present (a finite number), and four
// values. Only the raw words can go into a capture. A channel scaled in `scalings` reads back
// through that scaling, each value as the one word whose value the writer prints as exactly that
// text; when a value reads back that way to no single word, the column still reads as words if
// they all are whole numbers in -32768..65535 (a file written before the scaling was set), and
// the file is refused otherwise rather than guessed. An unscaled channel (the default) must hold
// such whole numbers, signed or unsigned words alike. Like a capture, the result keeps at most
// kCaptureMaxPoints rows: the last ones. The header does not tell a title ending in "[...]" from
// a unit, so that part reads as the unit and is dropped.
//
// What a failed write or a crash leaves reads too: a last line without its line end is a cut row,
// left out with a note, and empty lines may end the file. A line far longer than any the writer
// makes refuses the file at once, without reading it whole.
struct CsvLoadResult {
    std::optional<CaptureContents> Contents;  // nothing when the file was refused
    // Why the file was refused, or what was left out of it; empty when it was read whole.
    QString Message;
};

CsvLoadResult LoadCsvCapture(const std::filesystem::path& path,
                             const ChannelScalings& scalings = {});

// The same from an open device; `shown` names it in the messages.
CsvLoadResult ReadCsvCapture(QIODevice& device, const QString& shown,
                             const ChannelScalings& scalings = {});

}  // namespace tracelet
