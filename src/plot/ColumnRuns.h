#pragma once

#include "GridRows.h"

#include <QRgb>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <vector>

namespace tracelet {

// For each trace, one vertical run of pixels per pixel column of the data area: how traces look
// where each column holds many samples. The data area is then written row by row from the top:
// a column's colour changes only where a run begins or ends, so each row is the background with
// the current colour of every covered column on it, in one vectorised pass; later traces cover
// earlier ones. The cost is that of writing the rows, however long the runs are, so a frame of a
// million noisy samples costs what a frame of a few thousand does.
class ColumnRuns {
  public:
    // The four traces, then the four derived channels over them.
    static constexpr int kLayers = 8;

    // Empties the runs of every layer for the columns left..left + width - 1.
    void Reset(int left, int width);
    // Widens the run of `column` in `layer` to cover top..bottom; other columns are ignored.
    void Add(int layer, int column, int top, int bottom);
    // Paints the rows of `background` over the columns of the last Reset: the background row,
    // then the runs clipped to those rows, each layer over the ones before. The colours are
    // opaque (never 0).
    void Fill(uchar* bits, qsizetype stride, const GridRows& background,
              const std::array<QRgb, kLayers>& colours);

  private:
    int left_ = 0;
    int width_ = 0;
    std::array<std::vector<int>, kLayers> tops_;
    std::array<std::vector<int>, kLayers> bottoms_;
    // Scratch of Fill, kept to spare the allocations.
    std::vector<int> eventStarts_;       // per row: its first event
    std::vector<int> eventNext_;         // per row: where its next event goes
    std::vector<unsigned> events_;       // column << 3 | layer
    std::vector<std::uint8_t> covered_;  // per column: a bit per layer covering the row
    std::vector<QRgb> traceColour_;      // per column: the colour there, 0 for none
};

}  // namespace tracelet
