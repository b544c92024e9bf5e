/*
 * Maps each line ending to its bytes and its display name, and turns a name back into its ending.
 */
#include "LineEnding.h"

namespace tracelet {

QByteArray LineEndingBytes(LineEnding ending) {
    switch (ending) {
        case LineEnding::CrLf:
            return QByteArrayLiteral("\r\n");
        case LineEnding::Lf:
            return QByteArrayLiteral("\n");
        case LineEnding::Cr:
            return QByteArrayLiteral("\r");
        case LineEnding::None:
            break;
    }
    // None falls out of the switch here, and so does any value outside the enum: both give an
    // empty array, so nothing is appended.
    return {};
}

QString LineEndingName(LineEnding ending) {
    switch (ending) {
        case LineEnding::CrLf:
            return QStringLiteral("CR LF");
        case LineEnding::Lf:
            return QStringLiteral("LF");
        case LineEnding::Cr:
            return QStringLiteral("CR");
        case LineEnding::None:
            break;
    }
    // None and any value outside the enum are both named "none".
    return QStringLiteral("none");
}

std::optional<LineEnding> LineEndingFromName(QStringView name) {
    // Matching goes through LineEndingName, so a stored name must be spelt exactly as written,
    // case and space included: "crlf" gives nullopt.
    for (LineEnding ending : kLineEndings) {
        if (name == LineEndingName(ending)) {
            return ending;
        }
    }
    return std::nullopt;
}

}  // namespace tracelet
