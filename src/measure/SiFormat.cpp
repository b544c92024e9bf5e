/*
 * Turns numbers into readout and axis labels with an SI prefix. PrefixExponent picks a multiple of
 * three from the magnitude, the caller divides by that power of ten and formats the quotient, and
 * WithUnit joins prefix and unit. FormatSi keeps a fixed count of significant digits. FormatTime
 * and TimeTickLabel never go above plain seconds and take their decimals from the step, so times
 * one step apart print differently. Ticks at a step of a minute or more switch to
 * hours:minutes:seconds.
 */
#include "SiFormat.h"

#include <algorithm>
#include <cmath>

namespace tracelet {

namespace {

constexpr int kSmallestExponent = -12;
constexpr int kLargestExponent = 12;

// Exponent 0, and any exponent that is not a multiple of three from -12 to 12, gives no prefix.
QString Prefix(int exponent) {
    switch (exponent) {
        case -12:
            return QStringLiteral("p");
        case -9:
            return QStringLiteral("n");
        case -6:
            return QStringLiteral("\u00b5");
        case -3:
            return QStringLiteral("m");
        case 3:
            return QStringLiteral("k");
        case 6:
            return QStringLiteral("M");
        case 9:
            return QStringLiteral("G");
        case 12:
            return QStringLiteral("T");
        default:
            return {};
    }
}

// The multiple of three at or below the value's decimal exponent, within the known prefixes.
int PrefixExponent(double magnitude, int largest) {
    // The small nudge keeps a power of ten whose logarithm rounds just below a whole number from
    // dropping to the exponent below.
    const int decimal = static_cast<int>(std::floor(std::log10(magnitude) + 1e-9));
    // Flooring a real quotient rounds negative exponents down: 0.0125 has decimal -2, which steps
    // to -3 (milli), where integer division would give 0.
    const int stepped = static_cast<int>(std::floor(decimal / 3.0)) * 3;
    // Times pass 0 as largest, so they never take k or M; values under 1e-12 still get "p", with a
    // larger quotient.
    return std::clamp(stepped, kSmallestExponent, largest);
}

QString WithUnit(const QString& number, int exponent, const QString& unit) {
    const QString suffix = Prefix(exponent) + unit;
    return suffix.isEmpty() ? number : number + QLatin1Char(' ') + suffix;
}

QString ClockLabel(double seconds) {
    const double whole = std::round(std::abs(seconds));
    // The cap keeps the conversion to long long in range for huge times.
    const auto total = static_cast<long long>(std::min(whole, 9.0e15));
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(total / 3600)
                              .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(total % 60, 2, 10, QLatin1Char('0'));
    // The sign is added only for a nonzero rounded total, so -0.4 s reads "0:00:00".
    return seconds < 0 && total != 0 ? QLatin1Char('-') + clock : clock;
}

}  // namespace

QString FormatSi(double value, const QString& unit, int significantDigits) {
    // Zero, NaN and infinities have no usable logarithm, so they skip the choice of prefix.
    if (value == 0.0 || !std::isfinite(value)) {
        return WithUnit(QString::number(value), 0, unit);
    }
    const int exponent = PrefixExponent(std::abs(value), kLargestExponent);
    const double scaled = value / std::pow(10.0, exponent);
    // With 4 digits, 0.0125 gets exponent -3 and a quotient of 12.5, giving "12.5 ms".
    return WithUnit(QString::number(scaled, 'g', std::max(1, significantDigits)), exponent, unit);
}

QString FormatTime(double seconds, double stepSeconds) {
    if (!std::isfinite(seconds) || !std::isfinite(stepSeconds) || stepSeconds <= 0.0) {
        return FormatSi(seconds, QStringLiteral("s"));
    }
    // The prefix follows the larger of time and step, so a time near zero still takes the step's
    // prefix.
    const double size = std::max(std::abs(seconds), stepSeconds);
    const int exponent = PrefixExponent(size, 0);
    const double unitSize = std::pow(10.0, exponent);
    // Example: 250.5 µs at a 500 ns step picks µs, the step is 0.5 µs, and the ceiling of 0.30
    // gives 1 decimal: "250.5 µs".
    const int decimals =
        std::clamp(static_cast<int>(std::ceil(-std::log10(stepSeconds / unitSize) - 1e-9)), 0, 17);
    return WithUnit(QString::number(seconds / unitSize, 'f', decimals), exponent,
                    QStringLiteral("s"));
}

QString TimeTickLabel(double seconds, double stepSeconds) {
    if (!std::isfinite(seconds) || !std::isfinite(stepSeconds) || stepSeconds <= 0.0) {
        return QString::number(seconds);
    }
    if (stepSeconds >= 60.0) {
        return ClockLabel(seconds);
    }
    // A step of a few hundred units reads better one prefix up with a decimal: "2.5 µs".
    const int exponent = PrefixExponent(stepSeconds * 10.0, 0);
    const double unitSize = std::pow(10.0, exponent);
    // Example: a 0.5 ms step times ten is 5 ms, so the prefix is milli. The step is 0.5 of that
    // unit, and floor(log10 0.5) = -1, so ticks get one decimal.
    const int decimals =
        std::max(0, -static_cast<int>(std::floor(std::log10(stepSeconds / unitSize) + 1e-9)));
    double scaled = seconds / unitSize;
    // The threshold is half a unit of the last shown decimal, below which the value would print as
    // zero anyway.
    if (std::abs(scaled) < 0.5 * std::pow(10.0, -decimals)) {
        scaled = 0.0;  // no "-0" at the origin
    }
    return WithUnit(QString::number(scaled, 'f', decimals), exponent, QStringLiteral("s"));
}

}  // namespace tracelet
