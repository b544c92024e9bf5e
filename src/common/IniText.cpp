/*
 * Writes and reads the INI text of settings files. Small writers turn flags, numbers and text into
 * value text that QSettings reads back unchanged. IniGroup reads one group's keys through a
 * QSettings, checking each value's kind strictly. ReplaceIniGroups splices freshly written groups
 * into an existing file's text.
 */
#include "IniText.h"

#include <QList>
#include <QLocale>

#include <cctype>
#include <cmath>

namespace tracelet {

namespace {

// "[Name]" on a line of its own starts a group.
std::optional<QString> GroupHeader(QByteArrayView line) {
    // Surrounding spaces are ignored, but the name keeps its inner spaces: "[ a ]" gives " a ",
    // and "[]" gives an empty name.
    const QByteArrayView trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
        return QString::fromUtf8(trimmed.sliced(1, trimmed.size() - 2));
    }
    return std::nullopt;
}

}  // namespace

QByteArray IniFlag(bool value) {
    return value ? "true" : "false";
}

QByteArray IniNumber(double value) {
    // The shortest text that reads back exactly: 0.1 gives "0.1", not a seventeen-digit form.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray IniQuoted(const QString& text) {
    QByteArray quoted = "\"";
    // A value starting with '@' would be read as a typed value ("@ByteArray(...)"); "@@" is a
    // plain '@'.
    if (text.startsWith(u'@')) {
        quoted += '@';
    }
    // QSettings reads every hexadecimal digit after "\x", so a digit right after such an escape
    // is escaped too.
    bool afterHexEscape = false;
    // The loop works on UTF-8 bytes, so characters outside ASCII, whose bytes are all 0x80 or
    // above, pass through as they are.
    for (const char byte : text.toUtf8()) {
        const bool hexDigit = std::isxdigit(static_cast<unsigned char>(byte)) != 0;
        if (byte == '"' || byte == '\\') {
            quoted += '\\';
            quoted += byte;
        } else if (byte == '\n') {
            quoted += "\\n";
        } else if (byte == '\r') {
            quoted += "\\r";
        } else if (byte == '\t') {
            quoted += "\\t";
        } else if (static_cast<unsigned char>(byte) < 0x20 || (afterHexEscape && hexDigit)) {
            // The escape is lowercase hex without padding: byte 0x01 followed by "a" becomes \x1
            // then \x61, because a plain "a" would be read as part of the first escape.
            quoted += "\\x" + QByteArray::number(static_cast<unsigned char>(byte), 16);
            afterHexEscape = true;
            // Skipping the reset below leaves the flag set, so a run of hex digits after an escape
            // is escaped throughout.
            continue;
        } else {
            quoted += byte;
        }
        afterHexEscape = false;
    }
    return quoted + '"';
}

QByteArray IniGroupHeader(const QString& name) {
    return '[' + name.toUtf8() + "]\n";
}

// Keys become "name/key", which is how QSettings addresses a key inside group `name`.
IniGroup::IniGroup(const QSettings& ini, const QString& name)
    : ini_(ini), prefix_(name + QLatin1Char('/')) {}

QString IniGroup::Key(QStringView key) const {
    return prefix_ + key.toString();
}

bool IniGroup::Has(QStringView key) const {
    return ini_.contains(Key(key));
}

QVariant IniGroup::Value(QStringView key, const QVariant& defaultValue) const {
    return ini_.value(Key(key), defaultValue);
}

QString IniGroup::Text(QStringView key) const {
    return Value(key).toString();
}

bool IniGroup::Flag(QStringView key, bool defaultValue) const {
    const QString text = Text(key);
    // Only exactly lowercase "true" or "false" count; "True" or "1" keep the default.
    if (text == u"true" || text == u"false") {
        return text == u"true";
    }
    return defaultValue;
}

std::optional<int> IniGroup::Integer(QStringView key) const {
    bool ok = false;
    // A missing key or text such as "2.5" fails the conversion and gives nothing.
    const int value = Value(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> IniGroup::Number(QStringView key) const {
    bool ok = false;
    const double value = Value(key).toDouble(&ok);
    // Text that converts to infinity or NaN is refused as well.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

void IniRefusals::Add(const QString& line) const {
    if (lines_ != nullptr) {
        lines_->append(line);
    }
}

QByteArray ReplaceIniGroups(const QByteArray& old, const std::function<bool(QStringView)>& owns,
                            const QByteArray& groupsText) {
    QByteArray result;
    bool inOwnedGroup = false;
    bool placed = false;
    QList<QByteArray> lines = old.split('\n');
    // Text ending in a newline splits into an empty last item; dropping it stops the loop from
    // adding one extra line.
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.pop_back();
    }
    // Text before the first header passes through. After that, each header decides whether the
    // lines up to the next header are kept or dropped. The new groups go in once, at the first
    // owned header: for groups A, B and C where only B is owned, the result is A, the new text,
    // then C.
    for (const QByteArray& line : lines) {
        if (const std::optional<QString> group = GroupHeader(line)) {
            inOwnedGroup = owns(*group);
            if (inOwnedGroup && !placed) {
                // At least one blank line is kept between the preceding text and the inserted
                // groups.
                if (!result.isEmpty() && !result.endsWith("\n\n")) {
                    result += '\n';
                }
                result += groupsText;
                if (!result.endsWith("\n\n")) {
                    result += '\n';
                }
                placed = true;
            }
        }
        if (!inOwnedGroup) {
            result += line;
            result += '\n';
        }
    }
    // When no group was owned, the new groups are appended after a blank line; for empty old text
    // the result is the groups text alone.
    if (!placed) {
        if (!result.isEmpty() && !result.endsWith("\n\n")) {
            result += '\n';
        }
        result += groupsText;
    }
    // The result ends with at most one newline.
    while (result.endsWith("\n\n")) {
        result.chop(1);
    }
    return result;
}

}  // namespace tracelet
