#pragma once

#include <QString>

namespace tracelet {

// A value with an SI prefix chosen by its size and the given significant digits, for readouts:
// 0.0125 s -> "12.5 ms", 80 Hz -> "80 Hz", 1.5e6 -> "1.5 M". Zero, NaN and infinities are shown
// without a prefix.
QString FormatSi(double value, const QString& unit, int significantDigits = 4);

// A time that must tell apart times `stepSeconds` apart (the cursor's, a multiple of the sample
// period): the prefix of its size, seconds at most, and as many decimals as the step needs:
// 12.345 s at a step of 1 ms, "3600.000001 s" at 1 µs, "250.5 µs" at 500 ns.
QString FormatTime(double seconds, double stepSeconds);

// The label of a time axis tick. Every tick of an axis takes the prefix its step calls for, so
// labels line up: step 0.5 ms -> "1.5 ms", "2 ms". From a step of a minute on, ticks read as a
// clock: "1:05:00".
QString TimeTickLabel(double seconds, double stepSeconds);

}  // namespace tracelet
