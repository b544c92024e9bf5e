#include "YAxisLabels.h"

#include "PlotModel.h"
#include "measure/Measurement.h"

#include <vector>

namespace tracelet {

namespace {

// Two scalings label an axis alike when a word reads as the same value in the same unit; the
// signedness is already in where the word lies on the axis.
bool ReadAlike(const ChannelScaling& a, const ChannelScaling& b) {
    return a.Slope() == b.Slope() && a.Offset == b.Offset && a.Unit == b.Unit;
}

bool ReadsWords(const ChannelScaling& scaling) {
    return ReadAlike(scaling, ChannelScaling{});
}

}  // namespace

YAxisLabels YAxisLabels::Of(const PlotModel& model, int axis) {
    const Measurement* measurement = model.GetMeasurement();
    if (measurement == nullptr) {
        return {std::nullopt, QStringLiteral("raw")};
    }
    std::vector<const ChannelScaling*> scalings;
    for (const ChannelTrace& trace : model.Traces()) {
        if (trace.Visible() && &model.YAxisOf(trace) == &model.YAxis(axis)) {
            scalings.push_back(
                &measurement->Scaling(static_cast<std::size_t>(trace.ChannelIndex())));
        }
    }
    if (scalings.empty()) {
        scalings.push_back(&measurement->Scaling(static_cast<std::size_t>(axis)));
    }
    const ChannelScaling& first = *scalings.front();
    for (const ChannelScaling* scaling : scalings) {
        if (!ReadAlike(*scaling, first)) {
            return {std::nullopt, QStringLiteral("raw")};
        }
    }
    if (ReadsWords(first)) {
        return {std::nullopt, QStringLiteral("raw")};
    }
    return {first, first.Unit};
}

}  // namespace tracelet
