#pragma once

namespace tracelet {

// Maps axis values onto pixel positions of a data area.
struct AxisMapping {
    double origin;  // pixel of the axis' Min
    double scale;   // pixels per unit, negative for Y (up is smaller pixels)
    double min;

    double operator()(double value) const { return origin + (value - min) * scale; }
};

}  // namespace tracelet
