#pragma once

namespace tracelet {

enum class TriggerEdge { Rising, Falling, Either };

// Auto shows events and scrolls as usual while none come; Normal only shows events; Single shows
// the first event after Arm and then holds it.
enum class TriggerMode { Auto, Normal, Single };

// What the user sets in the trigger bar. Level and Hysteresis are in the source channel's
// engineering units (the raw value for an unscaled channel).
struct TriggerSettings {
    int Channel = 0;  // 0..kChannelCount-1
    TriggerEdge Edge = TriggerEdge::Rising;
    double Level = 0.0;
    double Hysteresis = 0.0;   // >= 0
    double PrePercent = 50.0;  // share of the screen width shown before the event, 0..100
    TriggerMode Mode = TriggerMode::Auto;

    bool operator==(const TriggerSettings&) const = default;
};

}  // namespace tracelet
