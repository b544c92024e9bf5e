#pragma once

#include <QByteArray>

#include <chrono>

namespace tracelet {

// The frame the terminal has handed to the port and how much of it the port has reported gone.
// The sent count and the log take bytes only as they leave, never what a close or purge dropped;
// and no frame starts while any byte of the last one waits, also on a pseudo-terminal, whose
// output queue reads empty while our bytes are still held back.
class OutgoingFrame {
  public:
    using Clock = std::chrono::steady_clock;

    // Every byte handed over has left (or was dropped): a new frame may start.
    bool IsIdle() const { return left_ == frame_.size(); }
    // Bytes of the frame that have not left.
    qint64 Unsent() const { return frame_.size() - left_; }

    // A new frame handed to the port; only when idle.
    void HandOver(QByteArray frame, Clock::time_point now);
    // The port reports `count` more bytes gone: those bytes of the frame, in order (never more
    // than it holds).
    QByteArray Written(qint64 count, Clock::time_point now);
    // The port has dropped whatever it still held: the number of bytes of the frame that never
    // left. The frame is finished.
    qint64 Drop();
    // How long the line has taken no byte of the frame: since it was handed over or since its
    // last bytes left.
    Clock::duration Waiting(Clock::time_point now) const { return now - lastProgress_; }

  private:
    QByteArray frame_;
    qint64 left_ = 0;
    Clock::time_point lastProgress_{};
};

}  // namespace tracelet
