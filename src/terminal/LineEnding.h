#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tracelet {

// What a line break typed into a text frame becomes on the line. CR LF is the terminal's own
// choice; devices that want a bare LF or CR, or no break at all, get theirs.
enum class LineEnding { CrLf, Lf, Cr, None };

inline constexpr std::array<LineEnding, 4> kLineEndings{LineEnding::CrLf, LineEnding::Lf,
                                                        LineEnding::Cr, LineEnding::None};

QByteArray LineEndingBytes(LineEnding ending);

// "CR LF", "LF", "CR", "none": shown in the window and kept in the settings file.
QString LineEndingName(LineEnding ending);
std::optional<LineEnding> LineEndingFromName(QStringView name);

}  // namespace tracelet
