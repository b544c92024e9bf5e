/*
 * Turns raw argument bytes into checked option values: Text decodes them, ParseWhole and
 * ParseSeconds parse them, and ApplySeconds either stores a valid timer length or returns the
 * usage-error text.
 */
#include "ArgumentValues.h"

#include <cmath>

namespace tracelet::cli {

namespace {

// The longest run a single-shot timer can time (its interval is a 32-bit count of ms).
constexpr double kMaxSeconds = 2'000'000;

std::optional<double> ParseSeconds(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // Zero, negatives, NaN, infinities and anything over kMaxSeconds are refused: "0.5" passes,
    // while "0" and "2000001" do not.
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxSeconds) {
        return std::nullopt;
    }
    return seconds;
}

QString SecondsRangeError(const QString& option) {
    return QStringLiteral("%1 takes more than 0 and at most %2")
        .arg(option)
        .arg(kMaxSeconds, 0, 'f', 0);
}

}  // namespace

QString Text(const QByteArray& value) {
    return QString::fromLocal8Bit(value);
}

std::optional<std::int64_t> ParseWhole(const QString& text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

Refusal ApplySeconds(const QByteArray& value, const char* option, double& seconds) {
    const auto parsed = ParseSeconds(Text(value));
    if (!parsed) {
        return SecondsRangeError(QString::fromLatin1(option));
    }
    // The target is written only on success, so a refused value leaves the earlier setting
    // untouched.
    seconds = *parsed;
    return std::nullopt;
}

}  // namespace tracelet::cli
