#pragma once

#include <QRect>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

namespace tracelet {

// The data area's background with its dotted grid, as whole rows of device pixels. A grid line
// is dotted, one dot per two dot lengths, so every row of the area is one of four patterns (on a
// grid line or not, on a dotted row of the grid columns or not): a frame copies rows instead of
// plotting dots.
class GridRows {
  public:
    // `area` in device pixels. Grid lines start on these columns and rows (any outside are
    // ignored) and are `dot` pixels thick; dots and gaps are `dot` pixels long.
    void Build(const QRect& area, const std::vector<int>& columns, const std::vector<int>& rows,
               int dot, QRgb background, QRgb grid);

    int Top() const { return area_.top(); }
    int Bottom() const { return area_.bottom(); }
    // The area.width() pixels of `row` (Top() .. Bottom()).
    const QRgb* Row(int row) const {
        return patterns_[kinds_[static_cast<std::size_t>(row - area_.top())]].data();
    }

  private:
    QRect area_;
    std::vector<std::uint8_t> kinds_;  // per row: its pattern
    std::array<std::vector<QRgb>, 4> patterns_;
};

}  // namespace tracelet
