/*
 * Keeps each non-empty read as a time-stamped copy and a running byte total, which HasRoom
 * compares with the capacity until Take hands everything over and resets it.
 */
#include "ArrivedBytes.h"

#include <utility>

namespace tracelet {

void ArrivedBytes::Add(std::span<const std::uint8_t> bytes, const QTime& at) {
    // An empty read adds no piece.
    if (bytes.empty()) {
        return;
    }
    pieces_.push_back({at, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<qsizetype>(bytes.size()))});
    size_ += bytes.size();
}

std::vector<ArrivedBytes::Piece> ArrivedBytes::Take() {
    size_ = 0;
    return std::exchange(pieces_, {});
}

}  // namespace tracelet
