#pragma once

#include "TraceEnvelope.h"
#include "ZeroedArray.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tracelet {

class ChannelTrace;

// Told of every point a trace stores, with the X the trace keeps for it and its word as the trace
// reads it (ReadWord); the plot's axis tracking listens here. Called for every append, so it must
// stay cheap.
class AppendListener {
  public:
    virtual ~AppendListener() = default;
    virtual void PointAppended(const ChannelTrace& trace, double x, double y) = 0;
    // Points firstX..lastX, X growing by one, all of word y: told once for the whole run.
    virtual void RunAppended(const ChannelTrace& trace, double firstX, double lastX, double y) = 0;
};

// One bounded ring of (X, Y) points, oldest first. Every caller appends whole 16-bit samples
// with X growing by exactly one per point, so the ring stores Y as 16 bits and X as the X of the
// first point since the last Clear plus the point's running number.
class ChannelTrace {
  public:
    static constexpr std::int32_t kCapacity = 1'500'000;

    explicit ChannelTrace(int channelIndex = 0) : channelIndex_(channelIndex) {}

    // Reserves the room for the whole ring once; no append allocates afterwards.
    void SetRingBufferSize(std::int32_t capacity);
    std::int32_t RingBufferSize() const { return capacity_; }

    // Removes all points; the room, the capacity and the display attributes stay.
    void Clear();

    // Stores the point as the newest; when the ring is full the oldest point is dropped.
    // Y is truncated toward zero and saturated to 16 bits. Returns the slot written.
    std::int32_t AddXY(double x, double y);
    // Appends `count` points of the same Y, X growing by one from x; the listener hears of them
    // once. Fills a fresh screen with zeros at the cost of the ring alone.
    void AddRepeatedXY(double x, double y, std::uint32_t count);

    std::int32_t GetCount() const { return count_; }
    double GetDataY(std::int32_t index) const { return Sample(index); }
    double GetDataX(std::int32_t index) const;
    std::int16_t Sample(std::int32_t index) const { return data_[Slot(index)]; }

    // The point with running number `sequence` (FirstSequence() <= sequence <
    // AppendedSinceClear()). The ring is filled from slot 0 after every Clear, so that number
    // modulo the capacity is its slot whether or not the ring has wrapped.
    std::int16_t SampleAtSequence(std::uint64_t sequence) const {
        return data_[sequence % static_cast<std::uint64_t>(capacity_)];
    }
    double SequenceX(std::uint64_t sequence) const {
        return firstX_ + static_cast<double>(sequence);
    }

    // The words of smallest and largest value as read (ReadWord) among the points numbered
    // begin..end-1, all still held, begin < end; costs about the logarithm of the stretch, not
    // its length.
    SampleRange MinMax(std::uint64_t begin, std::uint64_t end) const {
        return envelope_.Query(begin, end, data_.data(), static_cast<std::uint64_t>(capacity_));
    }

    // The words of the points numbered begin..end-1, all still held, as at most two pieces of
    // the ring, oldest first; for passes that must see every point.
    std::array<std::span<const std::int16_t>, 2> Pieces(std::uint64_t begin,
                                                        std::uint64_t end) const {
        const auto capacity = static_cast<std::uint64_t>(capacity_);
        const std::uint64_t first = begin % capacity;
        const std::uint64_t length = end - begin;
        const std::uint64_t head = std::min(length, capacity - first);
        return {std::span<const std::int16_t>(data_.data() + first, head),
                std::span<const std::int16_t>(data_.data(), length - head)};
    }
    // Running number of the oldest point held, counted from the last Clear. Points keep their
    // number while older ones are dropped, so caches can be indexed by it.
    std::uint64_t FirstSequence() const { return appended_ - static_cast<std::uint64_t>(count_); }
    std::uint64_t AppendedSinceClear() const { return appended_; }

    int ChannelIndex() const { return channelIndex_; }

    // How the plot reads the words: signed (-32768..32767, the default), unsigned (0..65535) or
    // a bit-field of them. The stored words stay as they came; switching rebuilds the envelope
    // over the points held.
    void SetWordReading(const WordReading& reading);
    const WordReading& Reading() const { return envelope_.Reading(); }
    double ReadWord(std::int16_t word) const { return Reading().Value(word); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    bool MarkersVisible() const { return markersVisible_; }
    void SetMarkersVisible(bool visible) { markersVisible_ = visible; }

    const QString& YAxisName() const { return yAxisName_; }
    void SetYAxisName(const QString& name);
    // 0..3 for "Ch1YAxis".."Ch4YAxis", -1 for any other name; kept with the name so that the
    // axis tracking of every append needs no text comparison.
    int YAxisIndex() const { return yAxisIndex_; }

    // The data cursor's X and this trace's Y there, as last computed by the plot.
    double CursorX() const { return cursorX_; }
    double CursorY() const { return cursorY_; }
    void SetCursorValues(double x, double y) {
        cursorX_ = x;
        cursorY_ = y;
    }

    void SetAppendListener(AppendListener* listener) { listener_ = listener; }
    AppendListener* GetAppendListener() const { return listener_; }

  private:
    // Puts the sample into the ring and the envelope; returns its slot.
    std::size_t Store(std::int16_t sample);
    // The ring's part of it.
    std::size_t StoreInRing(std::int16_t sample);
    std::size_t Slot(std::int32_t index) const {
        std::size_t slot = start_ + static_cast<std::size_t>(index);
        return slot >= static_cast<std::size_t>(capacity_)
                   ? slot - static_cast<std::size_t>(capacity_)
                   : slot;
    }

    int channelIndex_;
    ZeroedArray<std::int16_t> data_;
    TraceEnvelope envelope_;
    std::int32_t capacity_ = 0;
    std::int32_t count_ = 0;
    std::size_t start_ = 0;  // slot of the oldest point
    std::uint64_t appended_ = 0;
    double firstX_ = 0.0;  // X of the first point appended since the last Clear

    bool visible_ = true;
    bool markersVisible_ = false;
    QString yAxisName_ = QStringLiteral("Ch1YAxis");
    int yAxisIndex_ = 0;
    double cursorX_ = 0.0;
    double cursorY_ = 0.0;
    AppendListener* listener_ = nullptr;
};

}  // namespace tracelet
