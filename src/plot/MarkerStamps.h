#pragma once

#include "PlotPalette.h"

#include <QImage>

#include <array>

namespace tracelet {

// One small pre-rendered image per channel (circle, square, diamond, cross; size 2, that is
// 2 pixels from the centre each way), stamped at every point that shows a marker. The stamps are
// drawn in device pixels at the screen's pixel ratio, so they keep their size and stay sharp.
class MarkerStamps {
  public:
    static constexpr int kHalfSize = 2;

    MarkerStamps() { SetStyle(1.0, PlotPalette::Screen()); }

    // Renders the stamps anew when the ratio (device pixels per logical pixel) or the palette
    // changed.
    void SetStyle(double ratio, const PlotPalette& palette);
    // Device pixels from the centre to the edge.
    int HalfSize() const { return halfSize_; }
    const QImage& ForChannel(int channel) const {
        return stamps_[static_cast<std::size_t>(channel)];
    }

  private:
    double ratio_ = 0.0;
    bool light_ = false;
    int halfSize_ = 0;
    std::array<QImage, 4> stamps_;
};

}  // namespace tracelet
