/*
 * Tracks one frame from its hand-over to the port until every byte is reported gone or dropped.
 * HandOver starts it, Written moves the sent mark forward and Drop ends it.
 */
#include "OutgoingFrame.h"

#include <algorithm>
#include <utility>

namespace tracelet {

void OutgoingFrame::HandOver(QByteArray frame, Clock::time_point now) {
    frame_ = std::move(frame);
    left_ = 0;
    lastProgress_ = now;
}

QByteArray OutgoingFrame::Written(qint64 count, Clock::time_point now) {
    // A negative count, or any count once nothing is unsent, takes nothing; a count above the
    // unsent bytes is cut to them.
    const qint64 taken = std::clamp<qint64>(count, 0, Unsent());
    if (taken == 0) {
        return {};
    }
    const QByteArray bytes = frame_.mid(left_, taken);
    left_ += taken;
    lastProgress_ = now;
    return bytes;
}

qint64 OutgoingFrame::Drop() {
    const qint64 dropped = Unsent();
    frame_.clear();
    left_ = 0;
    return dropped;
}

}  // namespace tracelet
