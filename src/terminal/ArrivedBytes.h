#pragma once

#include <QByteArray>
#include <QTime>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tracelet {

// Bytes read from the port between two display ticks, each piece with the host time it was read,
// so a time stamp says when bytes came and not when the display caught up with them. Takes
// pieces only while it holds less than `capacity` bytes; the port keeps the rest until the next
// tick makes room.
class ArrivedBytes {
  public:
    struct Piece {
        QTime at;
        QByteArray bytes;
    };

    explicit ArrivedBytes(std::size_t capacity) : capacity_(capacity) {}

    bool HasRoom() const { return size_ < capacity_; }
    void Add(std::span<const std::uint8_t> bytes, const QTime& at);
    // Everything held, oldest first; empty afterwards.
    std::vector<Piece> Take();

  private:
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::vector<Piece> pieces_;
};

}  // namespace tracelet
