#pragma once

#include <QImage>

#include <array>

namespace tracelet {

// One small pre-rendered image per channel (circle, square, diamond, cross; size 2, that is
// 2 pixels from the centre each way), stamped at every point that shows a marker.
class MarkerStamps {
  public:
    static constexpr int kHalfSize = 2;

    MarkerStamps();
    const QImage& ForChannel(int channel) const {
        return stamps_[static_cast<std::size_t>(channel)];
    }

  private:
    std::array<QImage, 4> stamps_;
};

}  // namespace tracelet
