#include "ColumnRuns.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace tracelet {

namespace {

// Where the compiler can, the pass gets a wider-vector twin picked at run time.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#define TRACELET_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TRACELET_WIDE_VECTORS
#endif

// One pass over the frame for all layers; a layer without runs never matches.
TRACELET_WIDE_VECTORS void FillRows(uchar* bits, qsizetype stride, int left, int width,
                                    int firstRow, int lastRow,
                                    const std::array<std::vector<int>, 4>& tops,
                                    const std::array<std::vector<int>, 4>& bottoms,
                                    const std::array<QRgb, 4>& colours) {
    const int* t0 = tops[0].data();
    const int* t1 = tops[1].data();
    const int* t2 = tops[2].data();
    const int* t3 = tops[3].data();
    const int* b0 = bottoms[0].data();
    const int* b1 = bottoms[1].data();
    const int* b2 = bottoms[2].data();
    const int* b3 = bottoms[3].data();
    const QRgb c0 = colours[0];
    const QRgb c1 = colours[1];
    const QRgb c2 = colours[2];
    const QRgb c3 = colours[3];
    for (int row = firstRow; row <= lastRow; ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + row * stride) + left;
        // Masks instead of branches, so that the compiler can vectorise the loop.
        for (int i = 0; i < width; ++i) {
            const QRgb m0 = 0u - static_cast<QRgb>((t0[i] <= row) & (row <= b0[i]));
            const QRgb m1 = 0u - static_cast<QRgb>((t1[i] <= row) & (row <= b1[i]));
            const QRgb m2 = 0u - static_cast<QRgb>((t2[i] <= row) & (row <= b2[i]));
            const QRgb m3 = 0u - static_cast<QRgb>((t3[i] <= row) & (row <= b3[i]));
            QRgb pixel = line[i];
            pixel = (pixel & ~m0) | (c0 & m0);
            pixel = (pixel & ~m1) | (c1 & m1);
            pixel = (pixel & ~m2) | (c2 & m2);
            pixel = (pixel & ~m3) | (c3 & m3);
            line[i] = pixel;
        }
    }
}

}  // namespace

void ColumnRuns::Reset(int left, int width) {
    left_ = left;
    width_ = std::max(width, 0);
    for (int layer = 0; layer < kLayers; ++layer) {
        tops_[static_cast<std::size_t>(layer)].assign(static_cast<std::size_t>(width_), INT_MAX);
        bottoms_[static_cast<std::size_t>(layer)].assign(static_cast<std::size_t>(width_), INT_MIN);
    }
    used_.fill(false);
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
    used_[l] = true;
}

void ColumnRuns::Fill(uchar* bits, qsizetype stride, int top, int bottom,
                      const std::array<QRgb, kLayers>& colours) const {
    int firstRow = INT_MAX;
    int lastRow = INT_MIN;
    for (int layer = 0; layer < kLayers; ++layer) {
        const auto l = static_cast<std::size_t>(layer);
        if (!used_[l]) {
            continue;
        }
        for (int i = 0; i < width_; ++i) {
            firstRow = std::min(firstRow, tops_[l][static_cast<std::size_t>(i)]);
            lastRow = std::max(lastRow, bottoms_[l][static_cast<std::size_t>(i)]);
        }
    }
    firstRow = std::max(firstRow, top);
    lastRow = std::min(lastRow, bottom);
    FillRows(bits, stride, left_, width_, firstRow, lastRow, tops_, bottoms_, colours);
}

}  // namespace tracelet
