#pragma once

#include <cstddef>

namespace tracelet {

// atan2 without the C library: its atan2 and atan cost several times this here (they leave the
// vector unit in a state that slows the code after them), and an angle from two channels is a
// common derived channel, recomputed over every point held. Within 3 units in the last place of
// the C library's atan2; zeros, infinities and NaN follow its rules.
double Atan2(double y, double x);

// out[i] = Atan2(y[i], x[i]) for the `count` points, several per instruction where the processor
// allows; `out` is apart from both inputs.
void Atan2Columns(const double* y, const double* x, double* out, std::size_t count);

}  // namespace tracelet
