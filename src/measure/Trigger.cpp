/*
 * Runs the trigger over one source channel. Feed passes only the words not fed before to the
 * detector, which records edge positions in pending_. TakeEvent then hands out the newest event
 * whose post-trigger samples have all arrived, limited by a holdoff. Single stops taking events
 * after the first and holds the view once it is taken; Auto lets the view follow new data while no
 * event has been shown recently. Configure and ConfigureValues set the detector's thresholds and
 * re-arm, and Reset goes with a cleared source whose numbering starts again at 0.
 */
#include "measure/Trigger.h"

#include <algorithm>
#include <cmath>

namespace tracelet {

void Trigger::Configure(const TriggerSettings& settings, const ChannelScaling& scaling) {
    settings_ = settings;
    detector_.Configure(settings, scaling);
    // Arming also clears the pending events and the holdoff clock, so no event found under the old
    // settings is shown.
    Arm();
}

void Trigger::ConfigureValues(const TriggerSettings& settings) {
    settings_ = settings;
    detector_.ConfigureValues(settings);
    Arm();
}

void Trigger::Arm() {
    detector_.Restart();
    armed_ = true;
    held_ = false;
    pending_.clear();
    lastShownMs_.reset();
}

void Trigger::Force() {
    if (held_)
        return;
    // fed_ is the next expected number, so the newest fed word is fed_ - 1, or 0 before anything
    // was fed. AddEvent still drops the event once Single has found its own.
    AddEvent(fed_ == 0 ? 0 : fed_ - 1);
}

void Trigger::Reset() {
    fed_ = 0;
    Arm();
}

void Trigger::Feed(std::span<const std::int16_t> words, std::uint64_t firstSequence) {
    FeedNew(words, firstSequence);
}

void Trigger::Feed(std::span<const double> values, std::uint64_t firstSequence) {
    FeedNew(values, firstSequence);
}

template <typename Item>
void Trigger::FeedNew(std::span<const Item> items, std::uint64_t firstSequence) {
    // A start beyond fed_ means words were skipped, so the arming state is dropped and no edge is
    // reported across the gap. Otherwise the overlap is trimmed: with fed_ 100, firstSequence 90
    // and 30 items, the first 10 are skipped and feeding resumes at 100.
    if (firstSequence > fed_) {
        detector_.Restart();
    } else {
        const std::uint64_t seen = std::min<std::uint64_t>(fed_ - firstSequence, items.size());
        items = items.subspan(seen);
        firstSequence += seen;
    }
    // fed_ advances even while disarmed, so the events already pending can still become complete
    // in TakeEvent.
    fed_ = firstSequence + items.size();
    if (!armed_)
        return;
    detector_.Feed(items, firstSequence, [this](std::uint64_t sequence) { AddEvent(sequence); });
}

void Trigger::AddEvent(std::uint64_t sequence) {
    if (!armed_)
        return;
    // When the list is full, the newest entry is overwritten by an even newer one, so the
    // oldest-first order that TakeEvent relies on holds.
    if (pending_.size() < kMaxPending) {
        pending_.push_back(sequence);
    } else {
        pending_.back() = sequence;
    }
    if (settings_.Mode == TriggerMode::Single)
        armed_ = false;
}

std::uint64_t Trigger::PostCount() const {
    // With width_ 1000 and PrePercent 25, preCount rounds to 250, so 750 samples must follow the
    // event.
    const double pre = std::clamp(settings_.PrePercent, 0.0, 100.0) / 100.0;
    const auto preCount =
        static_cast<std::uint64_t>(std::llround(pre * static_cast<double>(width_)));
    return width_ - preCount;
}

std::optional<std::uint64_t> Trigger::TakeEvent(std::int64_t nowMs) {
    if (held_ || (lastShownMs_ && nowMs - *lastShownMs_ < kHoldoffMs))
        return std::nullopt;
    const std::uint64_t post = PostCount();
    // Pending events are in order, so the complete ones are a prefix.
    const auto complete = std::find_if(pending_.begin(), pending_.end(),
                                       [&](std::uint64_t s) { return s + post > fed_; });
    if (complete == pending_.begin())
        return std::nullopt;
    // Only the newest complete event is shown; the older complete ones are erased together with
    // it.
    const std::uint64_t event = *(complete - 1);
    pending_.erase(pending_.begin(), complete);
    lastShownMs_ = nowMs;
    held_ = settings_.Mode == TriggerMode::Single;
    return event;
}

bool Trigger::Follows(std::int64_t nowMs) const {
    return settings_.Mode == TriggerMode::Auto &&
           (!lastShownMs_ || nowMs - *lastShownMs_ >= kAutoTimeoutMs);
}

TriggerStatus Trigger::Status(std::int64_t nowMs) const {
    if (held_)
        return TriggerStatus::Triggered;
    // Outside Single, a view shown within the auto timeout still counts as triggered.
    if (settings_.Mode != TriggerMode::Single && lastShownMs_ &&
        nowMs - *lastShownMs_ < kAutoTimeoutMs) {
        return TriggerStatus::Triggered;
    }
    return pending_.empty() ? TriggerStatus::Armed : TriggerStatus::Waiting;
}

TriggerView Trigger::ViewAround(std::uint64_t event, std::uint64_t firstHeld) const {
    const std::uint64_t pre = width_ - PostCount();
    // With pre 500 and event 300, event - pre would wrap below zero, so begin is taken as 0 before
    // firstHeld raises it.
    const std::uint64_t begin = std::max(event >= pre ? event - pre : 0, firstHeld);
    return {event, begin, begin + width_};
}

}  // namespace tracelet
