#pragma once

#include <QString>

namespace tracelet::cli {

// Text from a file, made safe to print: control and other non-printable characters become
// "\x1b" style escapes (or "\u" for those past Latin-1), and a backslash or double quote gets a
// backslash, so the text cannot move the cursor, recolour or retitle the terminal, or break the
// line it is printed on.
QString EscapeForTerminal(const QString& text);

}  // namespace tracelet::cli
