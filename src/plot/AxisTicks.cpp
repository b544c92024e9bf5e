/*
 * Picks a tick step for an axis and labels ticks at that step. For rounds the span per wanted tick
 * up to 1, 2, 5 or 10 times a power of ten and lists the multiples of that step that fall inside
 * the axis. Label formats a value using the step that For stored, so it suits values from the same
 * AxisTicks.
 */
#include "AxisTicks.h"

#include <algorithm>
#include <cmath>

namespace tracelet {

AxisTicks AxisTicks::For(double min, double span, int lengthPixels, int pixelsPerTick) {
    AxisTicks ticks;
    if (lengthPixels <= 0 || pixelsPerTick <= 0 || !(span > 0) || !std::isfinite(min + span)) {
        return ticks;
    }
    // One tick per pixelsPerTick, at least one and fewer than kMaxTicks; e.g. 500 pixels at 80 per
    // tick wants 6.
    const int wanted = std::max(1, std::min(kMaxTicks - 1, lengthPixels / pixelsPerTick));
    const double rough = span / wanted;
    // E.g. span 37 over 6 ticks: rough 6.17, power 1, fraction 6.17, so multiple 10 and step 10.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double fraction = rough / power;
    const double multiple = fraction <= 1.0   ? 1.0
                            : fraction <= 2.0 ? 2.0
                            : fraction <= 5.0 ? 5.0
                                              : 10.0;
    ticks.step = multiple * power;
    if (!(ticks.step > 0) || !std::isfinite(ticks.step)) {
        ticks.step = 0.0;
        return ticks;
    }
    // The smallest multiple of the step at or above min; e.g. min -3 with step 10 gives first 0,
    // so the ticks begin at 0.
    const double first = std::ceil(min / ticks.step);
    const double max = min + span;
    for (int k = 0; k < kMaxTicks; ++k) {
        const double value = (first + k) * ticks.step;
        if (value > max || !std::isfinite(value)) {
            break;
        }
        // A step below the resolution of the numbers cannot be told apart from its neighbours.
        if (!ticks.values.empty() && value <= ticks.values.back()) {
            ticks.values.clear();
            break;
        }
        ticks.values.push_back(value);
    }
    return ticks;
}

QString AxisTicks::Label(double value) const {
    // Values within a billionth of a step of zero print as "0", which hides rounding residue left
    // over from the multiplication.
    if (std::abs(value) < step * 1e-9) {
        return QStringLiteral("0");
    }
    if (step >= 1e-4 && std::abs(value) < 1e15) {
        // E.g. step 0.05 gives ceil(1.30) = 2 decimals; the 1e-9 keeps a log10 that lands a hair
        // above a whole number from adding a decimal.
        const int decimals =
            step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
        return QString::number(value, 'f', decimals);
    }
    // Enough significant digits to tell neighbouring ticks apart.
    const double digits = std::ceil(std::log10(std::max(std::abs(value), step) / step)) + 1;
    return QString::number(value, 'g', static_cast<int>(std::clamp(digits, 1.0, 17.0)));
}

}  // namespace tracelet
