/*
 * Stores a channel's points as 16-bit words in a fixed ring and gives each sample to the envelope
 * under its running number for min/max queries. The ring fills from slot 0 after each Clear and
 * overwrites the oldest point once full. X is never stored: it is rebuilt as the first X since
 * Clear plus the point's running number. The listener, if set, is told after the point is stored.
 */
#include "ChannelTrace.h"

#include <cmath>

namespace tracelet {

namespace {

std::int16_t ToSample(double y) {
    if (std::isnan(y)) {
        return 0;
    }
    const double truncated = std::trunc(y);
    if (truncated >= 32767.0) {
        return 32767;
    }
    if (truncated <= -32768.0) {
        return -32768;
    }
    return static_cast<std::int16_t>(truncated);
}

}  // namespace

void ChannelTrace::SetRingBufferSize(std::int32_t capacity) {
    // A negative capacity counts as 0, after which every append returns without storing anything.
    capacity_ = capacity > 0 ? capacity : 0;
    data_ = ZeroedArray<std::int16_t>(static_cast<std::size_t>(capacity_));
    envelope_.Reserve(capacity_);
    Clear();
}

void ChannelTrace::Clear() {
    count_ = 0;
    start_ = 0;
    appended_ = 0;
    firstX_ = 0.0;
}

std::int32_t ChannelTrace::AddXY(double x, double y) {
    if (capacity_ == 0) {
        return -1;
    }
    // Only the first append since Clear fixes X. Later x arguments are ignored, because X follows
    // from the running number.
    if (appended_ == 0) {
        firstX_ = x;
    }
    const std::int16_t sample = ToSample(y);
    const std::size_t slot = Store(sample);
    if (listener_ != nullptr) {
        // The trace's own X (first X plus running number), not the caller's: the acquisition
        // counts in 32 bits and would send a listener back to 0 after 2^32 frames.
        listener_->PointAppended(*this, SequenceX(appended_ - 1), ReadWord(sample));
    }
    return static_cast<std::int32_t>(slot);
}

void ChannelTrace::AddRepeatedXY(double x, double y, std::uint32_t count) {
    if (capacity_ == 0 || count == 0) {
        return;
    }
    if (appended_ == 0) {
        firstX_ = x;
    }
    const std::int16_t sample = ToSample(y);
    for (std::uint32_t i = 0; i < count; ++i) {
        StoreInRing(sample);
    }
    envelope_.AppendRepeated(appended_, count, sample);
    appended_ += count;
    if (listener_ != nullptr) {
        listener_->RunAppended(*this, SequenceX(appended_ - count), SequenceX(appended_ - 1),
                               ReadWord(sample));
    }
}

std::size_t ChannelTrace::Store(std::int16_t sample) {
    const std::size_t slot = StoreInRing(sample);
    envelope_.Append(appended_, sample);
    ++appended_;
    return slot;
}

std::size_t ChannelTrace::StoreInRing(std::int16_t sample) {
    std::size_t slot;
    // After a Clear, start_ is 0, so the slots fill 0, 1, 2 and so on. Once full, the oldest slot
    // is overwritten and start_ advances, wrapping at capacity: with capacity 3, the fourth point
    // goes to slot 0 and start_ becomes 1.
    if (count_ < capacity_) {
        slot = Slot(count_);
        ++count_;
    } else {
        slot = start_;
        start_ = start_ + 1 == static_cast<std::size_t>(capacity_) ? 0 : start_ + 1;
    }
    data_[slot] = sample;
    return slot;
}

void ChannelTrace::SetWordReading(const WordReading& reading) {
    if (reading == Reading()) {
        return;
    }
    envelope_.SetReading(reading);
    // The envelope is rebuilt only over the points still held, starting from the oldest running
    // number.
    for (std::uint64_t sequence = FirstSequence(); sequence < appended_; ++sequence) {
        envelope_.Append(sequence, SampleAtSequence(sequence));
    }
}

double ChannelTrace::GetDataX(std::int32_t index) const {
    // The index counts from the oldest point held. With first X 100 and 10 points already dropped,
    // index 0 gives X 110.
    return firstX_ + static_cast<double>(FirstSequence() + static_cast<std::uint64_t>(index));
}

void ChannelTrace::SetYAxisName(const QString& name) {
    if (name == yAxisName_) {
        return;
    }
    yAxisName_ = name;
    yAxisIndex_ = -1;
    for (int axis = 0; axis < 4; ++axis) {
        if (name == QStringLiteral("Ch%1YAxis").arg(axis + 1)) {
            yAxisIndex_ = axis;
        }
    }
}

}  // namespace tracelet
