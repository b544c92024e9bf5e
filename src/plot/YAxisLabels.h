#pragma once

#include "measure/ChannelScaling.h"

#include <QString>

#include <optional>

namespace tracelet {

class PlotModel;

// What a Y axis's labels say. The traces drawn against an axis share its word scale; its labels
// are the engineering values of their scaling when they all read their words alike, and the raw
// words when they do not, so that no raw word is labelled as a value it is not. The title names
// the unit ("V"), or "raw" over words; it is shown only while some axis shows engineering
// values, so the plain program's plot stays as it was.
struct YAxisLabels {
    std::optional<ChannelScaling> scaling;  // nothing: the words themselves
    QString title;

    // For Y axis `axis`: the visible traces drawn against it, or its own channel when none is.
    static YAxisLabels Of(const PlotModel& model, int axis);
};

}  // namespace tracelet
