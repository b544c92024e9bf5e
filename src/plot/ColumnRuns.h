#pragma once

#include <QRgb>
#include <QtGlobal>

#include <array>
#include <vector>

namespace tracelet {

// For each trace, one vertical run of pixels per pixel column of the data area: how traces look
// where each column holds many samples. All runs are then written into a 32-bit frame in one
// vectorised pass over the rows they cover, later traces over earlier ones. The pass costs the
// same however long the runs are, so a frame of a million noisy samples costs what a frame of a
// few thousand does.
class ColumnRuns {
  public:
    static constexpr int kLayers = 4;

    // Empties the runs of every layer for the columns left..left + width - 1.
    void Reset(int left, int width);
    // Widens the run of `column` in `layer` to cover top..bottom; other columns are ignored.
    void Add(int layer, int column, int top, int bottom);
    // Paints the runs, clipped to rows top..bottom, layer 0 first.
    void Fill(uchar* bits, qsizetype stride, int top, int bottom,
              const std::array<QRgb, kLayers>& colours) const;

  private:
    int left_ = 0;
    int width_ = 0;
    std::array<std::vector<int>, kLayers> tops_;
    std::array<std::vector<int>, kLayers> bottoms_;
    std::array<bool, kLayers> used_{};
};

}  // namespace tracelet
