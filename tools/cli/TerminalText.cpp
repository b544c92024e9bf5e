/*
 * Walks the text one UTF-16 unit at a time, building an escaped copy.
 */
#include "TerminalText.h"

namespace tracelet::cli {

QString EscapeForTerminal(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == u'\\' || code == u'"') {
            escaped += QLatin1Char('\\');
            escaped += character;
        } else if (!character.isPrint()) {
            // Uses two hex digits up to 0xFF and four above it, so BEL becomes \x07.
            escaped +=
                code <= 0xFF
                    ? QStringLiteral("\\x%1").arg(static_cast<uint>(code), 2, 16, QLatin1Char('0'))
                    : QStringLiteral("\\u%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0'));
        } else {
            escaped += character;
        }
    }
    return escaped;
}

}  // namespace tracelet::cli
