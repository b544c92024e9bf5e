/*
 * Holds up to kSlots plot views with a cursor into them. PushView appends after the views held,
 * StepBack moves the cursor back and StepForward moves it forward, and the two enabled flags
 * follow the cursor.
 */
#include "ViewHistory.h"

#include <algorithm>

namespace tracelet {

void ViewHistory::PushView(const PlotView& view) {
    // When full, the views shift down one slot and slot 0 is dropped, so the new view lands in the
    // last slot.
    if (depth_ >= kSlots) {
        std::move(slots_.begin() + 1, slots_.end(), slots_.begin());
        depth_ = kSlots - 1;
    }
    slots_[static_cast<std::size_t>(depth_)] = view;
    ++depth_;
    position_ = depth_;
    unZoomEnabled_ = true;
    reZoomEnabled_ = false;
}

void ViewHistory::ResetViewHistory() {
    depth_ = 0;
    position_ = 0;
    unZoomEnabled_ = false;
    reZoomEnabled_ = false;
}

bool ViewHistory::StepBack(const PlotView& current, PlotView& restore) {
    if (!reZoomEnabled_) {
        // At the end of the history: record the view being left so Re Zoom can return to it.
        depth_ = position_;
        PushView(current);
        // Example: views A, B and C with the cursor at 3. Leaving D pushes it at 3, the cursor
        // steps to 3 and then 2, and C is restored; StepForward then returns D.
        --position_;
    }
    --position_;
    bool restored = false;
    if (position_ >= 0) {
        restore = slots_[static_cast<std::size_t>(position_)];
        reZoomEnabled_ = true;
        restored = true;
    }
    if (position_ == 0) {
        unZoomEnabled_ = false;
    }
    return restored;
}

bool ViewHistory::StepForward(PlotView& restore) {
    ++position_;
    bool restored = false;
    if (position_ <= depth_ - 1) {
        restore = slots_[static_cast<std::size_t>(position_)];
        unZoomEnabled_ = true;
        restored = true;
    }
    if (position_ == depth_ - 1) {
        reZoomEnabled_ = false;
    }
    return restored;
}

}  // namespace tracelet
