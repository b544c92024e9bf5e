#pragma once

#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tracelet {

// One axis of the plot: the view shows Min..Min + Span. Span stays within 1e-300..1e300 and Min
// within -1e300..1e300; NaN is ignored, so no later arithmetic on the axis can overflow.
class PlotAxis {
  public:
    static constexpr double kSmallestSpan = 1e-300;
    static constexpr double kLargestSpan = 1e300;
    static constexpr double kLargestMin = 1e300;

    PlotAxis(QString name, double min, double span, bool visible)
        : name_(std::move(name)), min_(min), span_(span), visible_(visible) {}

    const QString& Name() const { return name_; }
    double Min() const { return min_; }
    double Span() const { return span_; }
    double Max() const { return min_ + span_; }
    bool Visible() const { return visible_; }
    bool TrackingEnabled() const { return tracking_; }

    void SetMin(double min) {
        if (!std::isnan(min)) {
            min_ = std::clamp(min, -kLargestMin, kLargestMin);
        }
    }
    // True when the span really changed.
    bool SetSpan(double span) {
        if (std::isnan(span)) {
            return false;
        }
        const double clamped = std::clamp(span, kSmallestSpan, kLargestSpan);
        if (clamped == span_) {
            return false;
        }
        span_ = clamped;
        return true;
    }
    // Span times factor, keeping the centre. True when the span changed.
    bool Zoom(double factor) {
        const double centre = (min_ + min_ + span_) / 2;
        const bool changed = SetSpan(factor * span_);
        SetMin(centre - span_ / 2);
        return changed;
    }
    void SetVisible(bool visible) { visible_ = visible; }
    void SetTrackingEnabled(bool enabled) { tracking_ = enabled; }

  private:
    QString name_;
    double min_;
    double span_;
    bool visible_;
    bool tracking_ = true;
};

}  // namespace tracelet
