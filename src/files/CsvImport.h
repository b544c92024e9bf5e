#pragma once

#include "CaptureFile.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace tracelet {

// Reads back a CSV file as the CSV writer makes it: the header row "x", optionally "t [s]", then
// four channel columns "Title [unit] (ADDRESS)", and rows of X, the time when present, and four
// values. Only the raw words can go into a capture, so every value must be a whole number in
// -32768..32767; a scaled channel's engineering values are refused rather than guessed back. Like
// a capture, the result keeps at most kCaptureMaxPoints rows: the last ones. The header does not
// tell a title ending in "[...]" from a unit, so that part reads as the unit and is dropped.
struct CsvLoadResult {
    std::optional<CaptureContents> Contents;  // nothing when the file was refused
    // Why the file was refused, or what was left out of it; empty when it was read whole.
    QString Message;
};

CsvLoadResult LoadCsvCapture(const std::filesystem::path& path);

}  // namespace tracelet
