#include "GridRows.h"

#include <algorithm>

namespace tracelet {

namespace {

// Bit 0: a row on which the grid columns show a dot; bit 1: a row of a grid line.
constexpr std::uint8_t kColumnDots = 1;
constexpr std::uint8_t kGridRow = 2;

// Whether a pixel `offset` pixels into a dotted line falls on a dot (the line opens with a gap).
bool OnDot(int offset, int dot) {
    return (offset / dot) % 2 == 1;
}

}  // namespace

void GridRows::Build(const QRect& area, const std::vector<int>& columns,
                     const std::vector<int>& rows, int dot, QRgb background, QRgb grid) {
    area_ = area;
    dot = std::max(dot, 1);
    const int width = std::max(area.width(), 0);
    const int height = std::max(area.height(), 0);
    // Calls `mark` for each index of 0..count - 1 that a line starting at `start - origin`
    // covers.
    const auto forLine = [dot](int start, int origin, int count, auto mark) {
        for (int i = std::max(start - origin, 0); i < std::min(start - origin + dot, count); ++i) {
            mark(static_cast<std::size_t>(i));
        }
    };
    for (std::size_t kind = 0; kind < patterns_.size(); ++kind) {
        std::vector<QRgb>& pattern = patterns_[kind];
        pattern.assign(static_cast<std::size_t>(width), background);
        if (kind & kGridRow) {
            for (int i = 0; i < width; ++i) {
                if (OnDot(i, dot)) {
                    pattern[static_cast<std::size_t>(i)] = grid;
                }
            }
        }
        if (kind & kColumnDots) {
            for (int column : columns) {
                forLine(column, area.left(), width, [&](std::size_t i) { pattern[i] = grid; });
            }
        }
    }
    kinds_.resize(static_cast<std::size_t>(height));
    for (int i = 0; i < height; ++i) {
        kinds_[static_cast<std::size_t>(i)] = OnDot(i, dot) ? kColumnDots : 0;
    }
    for (int row : rows) {
        forLine(row, area.top(), height, [&](std::size_t i) { kinds_[i] |= kGridRow; });
    }
}

}  // namespace tracelet
