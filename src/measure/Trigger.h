#pragma once

#include "measure/ChannelScaling.h"
#include "measure/TriggerDetector.h"
#include "measure/TriggerSettings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tracelet {

// Armed: looking for an edge. Waiting: an edge was found and its post-trigger samples are still
// coming. Triggered: an event is on screen (held for good in Single until the next Arm).
enum class TriggerStatus { Armed, Waiting, Triggered };

// The points a triggered view shows, as running numbers of the source trace: Begin..End-1 with
// the event among them.
struct TriggerView {
    std::uint64_t Event = 0;
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;
};

// The trigger behind the window's trigger bar: fed every appended word of the source channel by
// the window's tick, it turns edges into views of one screen width around them. The window owns
// the clock: every call that depends on time takes the host time in milliseconds.
class Trigger {
  public:
    // At most this many events are shown a second, so the picture can be read.
    static constexpr std::int64_t kHoldoffMs = 50;
    // Auto scrolls again when no event was shown for this long.
    static constexpr std::int64_t kAutoTimeoutMs = 1000;
    // Edges found while their post-trigger samples are still coming; beyond this the newest is
    // replaced, which only matters for signals far faster than the holdoff can show.
    static constexpr std::size_t kMaxPending = 1024;

    // Takes new settings and the source's scaling, and arms.
    void Configure(const TriggerSettings& settings, const ChannelScaling& scaling);
    // Takes new settings for a source of engineering values (a derived channel), and arms.
    void ConfigureValues(const TriggerSettings& settings);
    const TriggerSettings& Settings() const { return settings_; }
    // Samples on screen; the pre-trigger share of it comes before the event.
    void SetScreenWidth(std::uint64_t samples) { width_ = samples; }

    // Starts looking for an edge afresh; in Single, releases the held view.
    void Arm();
    // An event at the newest sample fed, as if an edge had been there.
    void Force();
    // After the source trace was cleared: numbering starts again at 0.
    void Reset();

    // The source's words numbered firstSequence on. Words already fed are skipped; after a gap no
    // edge is taken across it.
    void Feed(std::span<const std::int16_t> words, std::uint64_t firstSequence);
    // The same for a source of engineering values.
    void Feed(std::span<const double> values, std::uint64_t firstSequence);

    // The latest event whose post-trigger samples have all been fed, when the holdoff since the
    // last one taken has passed; older complete events are dropped.
    std::optional<std::uint64_t> TakeEvent(std::int64_t nowMs);
    // True in Auto when no event was shown since Arm or for kAutoTimeoutMs: the view follows the
    // newest data as without a trigger.
    bool Follows(std::int64_t nowMs) const;
    TriggerStatus Status(std::int64_t nowMs) const;

    // The screen width around an event. When the pre-trigger points have already left the ring
    // (they start before firstHeld), the view keeps its width and starts at firstHeld instead,
    // so the event sits further left than the pre-trigger share asks.
    TriggerView ViewAround(std::uint64_t event, std::uint64_t firstHeld) const;

  private:
    template <typename Item>
    void FeedNew(std::span<const Item> items, std::uint64_t firstSequence);
    std::uint64_t PostCount() const;
    void AddEvent(std::uint64_t sequence);

    TriggerSettings settings_;
    TriggerDetector detector_;
    std::uint64_t width_ = 1000;
    std::uint64_t fed_ = 0;               // running number of the next word expected
    bool armed_ = true;                   // false once Single has found its event
    bool held_ = false;                   // Single's event is on screen
    std::vector<std::uint64_t> pending_;  // oldest first
    std::optional<std::int64_t> lastShownMs_;
};

}  // namespace tracelet
