#pragma once

#include "CaptureFile.h"

#include "measure/ChannelScaling.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace tracelet {

// Reads back a CSV file as the CSV writer makes it: the header row "x", optionally "t [s]", then
// four channel columns "Title [unit] (ADDRESS)", and rows of X, the time when present, and four
// values. Only the raw words can go into a capture. A channel scaled in `scalings` reads back
// through that scaling, each value as the one word whose value the writer prints as exactly that
// text; when a value reads back that way to no single word, the column still reads as words if
// they all are whole numbers in -32768..32767 (a file written before the scaling was set), and
// the file is refused otherwise rather than guessed. An unscaled channel (the default) must hold
// such whole numbers. Like a capture, the result keeps at most kCaptureMaxPoints rows: the last
// ones. The header does not tell a title ending in "[...]" from a unit, so that part reads as
// the unit and is dropped.
struct CsvLoadResult {
    std::optional<CaptureContents> Contents;  // nothing when the file was refused
    // Why the file was refused, or what was left out of it; empty when it was read whole.
    QString Message;
};

CsvLoadResult LoadCsvCapture(const std::filesystem::path& path,
                             const ChannelScalings& scalings = {});

}  // namespace tracelet
