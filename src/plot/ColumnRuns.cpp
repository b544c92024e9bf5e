/*
 * Collects one vertical run per pixel column for each of eight layers, then paints them into a
 * 32-bit pixel buffer over a prebuilt grid background. Reset sizes and empties the run arrays, and
 * Add widens a column's run. Fill turns every run into two row events sorted by a counting sort,
 * then sweeps the rows once, toggling a layer bit per column and writing each row. Fill uses the
 * left and width of the last Reset, and the background rows must lie inside the buffer.
 */
#include "ColumnRuns.h"

#include "common/WideVectors.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>

namespace tracelet {

namespace {

// One row: the trace colour of each column where a run covers it, the background elsewhere.
TRACELET_WIDE_VECTORS void PaintRow(QRgb* line, const QRgb* traces, const QRgb* background,
                                    int width) {
    // A plain select with no branches, so the loop can vectorise; a zero trace colour means that
    // no layer covers the column.
    for (int i = 0; i < width; ++i) {
        line[i] = traces[i] != 0 ? traces[i] : background[i];
    }
}

}  // namespace

void ColumnRuns::Reset(int left, int width) {
    left_ = left;
    width_ = std::max(width, 0);
    for (int layer = 0; layer < kLayers; ++layer) {
        // INT_MAX tops and INT_MIN bottoms mark an empty run, so the first Add sets both ends
        // through min and max, and Fill skips any column whose top is below its bottom.
        tops_[static_cast<std::size_t>(layer)].assign(static_cast<std::size_t>(width_), INT_MAX);
        bottoms_[static_cast<std::size_t>(layer)].assign(static_cast<std::size_t>(width_), INT_MIN);
    }
}

void ColumnRuns::Add(int layer, int column, int top, int bottom) {
    const int index = column - left_;
    if (index < 0 || index >= width_) {
        return;
    }
    const auto l = static_cast<std::size_t>(layer);
    const auto i = static_cast<std::size_t>(index);
    tops_[l][i] = std::min(tops_[l][i], top);
    bottoms_[l][i] = std::max(bottoms_[l][i], bottom);
}

void ColumnRuns::Fill(uchar* bits, qsizetype stride, const GridRows& background,
                      const std::array<QRgb, kLayers>& colours) {
    const int top = background.Top();
    const int bottom = background.Bottom();
    const int rows = bottom - top + 1;
    if (rows <= 0 || width_ == 0) {
        return;
    }
    // A run flips its layer's bit in its column at its first row and again after its last: the
    // events, sorted by row (counting sort), each a column and a layer.
    eventStarts_.assign(static_cast<std::size_t>(rows) + 2, 0);
    // Visits each run that overlaps the background rows, clipped to them: one flip at its first
    // row and one at the row after its last, which can be one past the final row. E.g. with top
    // 10, run 12..15 flips at rows 2 and 6. A count goes in slot row + 1, so rows + 2 slots are
    // needed.
    const auto forEachFlip = [&](auto flip) {
        for (std::size_t l = 0; l < kLayers; ++l) {
            for (int i = 0; i < width_; ++i) {
                const int runTop = tops_[l][static_cast<std::size_t>(i)];
                const int runBottom = bottoms_[l][static_cast<std::size_t>(i)];
                if (runTop <= runBottom && runTop <= bottom && runBottom >= top) {
                    flip(std::max(runTop, top) - top, i, l);
                    flip(std::min(runBottom, bottom) - top + 1, i, l);
                }
            }
        }
    };
    forEachFlip(
        [&](int row, int, std::size_t) { ++eventStarts_[static_cast<std::size_t>(row) + 1]; });
    // The prefix sum turns per-row counts into each row's first event index; e.g. counts 0, 2, 0,
    // 1 become 0, 2, 2, 3.
    for (std::size_t r = 1; r < eventStarts_.size(); ++r) {
        eventStarts_[r] += eventStarts_[r - 1];
    }
    events_.resize(static_cast<std::size_t>(eventStarts_.back()));
    // eventNext_ starts as a copy of the row starts and moves forward as the second pass places
    // each event, so every event lands in its row's slice.
    eventNext_.assign(eventStarts_.begin(), eventStarts_.end());
    static_assert(kLayers <= 8,
                  "an event keeps its layer in three bits, a column's cover in a byte");
    forEachFlip([&](int row, int column, std::size_t layer) {
        events_[static_cast<std::size_t>(eventNext_[static_cast<std::size_t>(row)]++)] =
            static_cast<unsigned>(column) << 3 | static_cast<unsigned>(layer);
    });

    // The colour of a column from the layers covering it: the last one's.
    std::array<QRgb, 1 << kLayers> colourOf{};
    // The index is the mask of covering layers, and its highest set bit picks the colour, so a
    // higher layer shows over lower ones; e.g. mask 0b0101 has bit_width 3 and takes layer 2's
    // colour. Index 0 stays 0, meaning background.
    for (unsigned covered = 1; covered < colourOf.size(); ++covered) {
        colourOf[covered] = colours[static_cast<std::size_t>(std::bit_width(covered) - 1)];
    }
    covered_.assign(static_cast<std::size_t>(width_), 0);
    traceColour_.assign(static_cast<std::size_t>(width_), 0);
    int coveredColumns = 0;
    for (int r = 0; r < rows; ++r) {
        for (int e = eventStarts_[static_cast<std::size_t>(r)];
             e < eventStarts_[static_cast<std::size_t>(r) + 1]; ++e) {
            const unsigned event = events_[static_cast<std::size_t>(e)];
            const std::size_t column = event >> 3;
            const std::uint8_t before = covered_[column];
            const auto after = static_cast<std::uint8_t>(before ^ (1u << (event & 7u)));
            covered_[column] = after;
            traceColour_[column] = colourOf[after];
            // A count of columns covered by any layer; a row where it is zero is copied straight
            // from the background.
            coveredColumns += (after != 0 ? 1 : 0) - (before != 0 ? 1 : 0);
        }
        // The row's pixels start left_ columns in, so bits must address a buffer whose rows line
        // up with the background's row numbers.
        QRgb* line = reinterpret_cast<QRgb*>(bits + (top + r) * stride) + left_;
        const QRgb* row = background.Row(top + r);
        if (coveredColumns == 0) {
            std::memcpy(line, row, static_cast<std::size_t>(width_) * sizeof(QRgb));
        } else {
            PaintRow(line, traceColour_.data(), row, width_);
        }
    }
}

}  // namespace tracelet
