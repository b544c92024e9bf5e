#pragma once

#include <array>
#include <cstdint>

namespace tracelet {

// The visible range of the X axis and of the Y axes 0..3.
struct PlotView {
    double xMin = 0.0;
    double xSpan = 0.0;
    std::array<double, 4> yMin{};
    std::array<double, 4> ySpan{};

    bool operator==(const PlotView&) const = default;
};

// The 20 latest views for Un Zoom and Re Zoom. The enabled states of the Un Zoom and Re Zoom
// buttons are part of it: Un Zoom asks whether Re Zoom is enabled to know whether it stands at
// the end of the recorded views.
class ViewHistory {
  public:
    static constexpr std::int32_t kSlots = 20;

    // Records `view` after the views held; when full, the oldest is dropped.
    void PushView(const PlotView& view);
    void ResetViewHistory();

    std::int32_t HistoryDepth() const { return depth_; }
    std::int32_t HistoryPosition() const { return position_; }
    bool UnZoomEnabled() const { return unZoomEnabled_; }
    bool ReZoomEnabled() const { return reZoomEnabled_; }

    // The history steps of Un Zoom and Re Zoom. `current` is the view being left; the view to
    // restore is returned in `restore` when there is one.
    bool StepBack(const PlotView& current, PlotView& restore);
    bool StepForward(PlotView& restore);

  private:
    std::array<PlotView, kSlots> slots_{};
    std::int32_t depth_ = 0;
    std::int32_t position_ = 0;
    bool unZoomEnabled_ = false;
    bool reZoomEnabled_ = false;
};

}  // namespace tracelet
