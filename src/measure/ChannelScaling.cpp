/*
 * Turns a ChannelScaling into numbers and text: the slope that maps a read word to its engineering
 * value, the short readout text and the plain text of a value, and the check that a scaling can be
 * used. It also parses typed numbers in C notation, and maps between the named word formats and
 * the pair of signedness and fraction bits they stand for. Gain, unit and bit-field play no part
 * in that mapping.
 */
#include "ChannelScaling.h"

#include <QLocale>

#include <cmath>

namespace tracelet {

// A field narrower than the word changes the integer that is read, so it rules out identity even
// at gain 1 and offset 0.
bool ChannelScaling::IsIdentity() const {
    return Signed && FractionBits == 0 && Gain == 1.0 && Offset == 0.0 && !IsBitField();
}

double ChannelScaling::Slope() const {
    // ldexp scales by a power of two exactly: Gain / 2^FractionBits. For Q15 at gain 3.3 that is
    // 3.3 / 32768, about 1.007e-4 per step.
    return std::ldexp(Gain, -FractionBits);
}

QString ValueText(double value, const QString& unit) {
    const QString number = QString::number(value, 'g', 6);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

QString ChannelScaling::Text(double value) const {
    return ValueText(value, Unit);
}

QString ChannelScaling::ReadoutText(double value) const {
    // Beyond this the fixed form is longer than the six significant digits of Text().
    constexpr int kMostDecimals = 6;
    constexpr qsizetype kLongest = 9;
    // One step of 1.007e-4 gives -log10 = 3.997, so 4 decimals ("-0.7178"). The -1e-9 keeps an
    // exact power of ten such as 0.01 at 2 decimals when log10 lands a hair above 2. A step of 1
    // or more, or a NaN step, gives 0 decimals.
    const double step = std::abs(Slope());
    const int decimals = step >= 1.0 || !std::isfinite(step)
                             ? 0
                             : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    QString number = QString::number(value, 'f', decimals);
    // For example, 123456.789 with 4 decimals is "123456.7890", 11 characters, so it becomes
    // "123457".
    if (decimals > kMostDecimals || number.size() > kLongest) {
        number = QString::number(value, 'g', 6);
    }
    return Unit.isEmpty() ? number : number + QLatin1Char(' ') + Unit;
}

bool ChannelScaling::IsValid() const {
    return FractionBits >= 0 && FractionBits <= kMaxFractionBits && Reading().IsValid() &&
           std::isfinite(Gain) && Gain != 0.0 && std::isfinite(Offset);
}

std::optional<double> ParseDecimal(const QString& text) {
    bool ok = false;
    // The C locale means a comma is never taken as the decimal point, whatever the user's locale.
    // The isfinite test turns "inf" and "nan" into nothing.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

WordFormat FormatOf(const ChannelScaling& scaling) {
    // Any signedness with 0 fraction bits is a named format. Unsigned with fraction bits, or
    // signed with anything but 15 or 8, is Custom.
    if (scaling.FractionBits == 0) {
        return scaling.Signed ? WordFormat::Signed16 : WordFormat::Unsigned16;
    }
    if (scaling.Signed && scaling.FractionBits == 15) {
        return WordFormat::Q15;
    }
    if (scaling.Signed && scaling.FractionBits == 8) {
        return WordFormat::Q8_8;
    }
    return WordFormat::Custom;
}

void ApplyFormat(WordFormat format, ChannelScaling& scaling) {
    switch (format) {
        case WordFormat::Signed16:
            scaling.Signed = true;
            scaling.FractionBits = 0;
            break;
        case WordFormat::Unsigned16:
            scaling.Signed = false;
            scaling.FractionBits = 0;
            break;
        case WordFormat::Q15:
            scaling.Signed = true;
            scaling.FractionBits = 15;
            break;
        case WordFormat::Q8_8:
            scaling.Signed = true;
            scaling.FractionBits = 8;
            break;
        // Leaves both fields as they are, so picking Custom keeps whatever the earlier format set.
        case WordFormat::Custom:
            break;
    }
}

QString FormatName(WordFormat format) {
    switch (format) {
        case WordFormat::Signed16:
            return QStringLiteral("Signed 16");
        case WordFormat::Unsigned16:
            return QStringLiteral("Unsigned 16");
        case WordFormat::Q15:
            return QStringLiteral("Q15");
        case WordFormat::Q8_8:
            return QStringLiteral("Q8.8");
        case WordFormat::Custom:
            return QStringLiteral("Fixed point");
    }
    return {};
}

}  // namespace tracelet
