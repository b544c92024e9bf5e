#pragma once

#include "measure/ChannelColours.h"

#include <QColor>

#include <array>

namespace tracelet {

// The plot's fixed colours.
struct PlotColors {
    static QColor Background() { return Qt::black; }
    static QColor Grid() { return QColor(0, 49, 0); }
    static QColor Silver() { return QColor(192, 192, 192); }
    static QColor Cursor() { return Qt::white; }
    static QColor Trigger() { return QColor(255, 140, 0); }

    static QColor Trace(int channel) {
        return QColor::fromRgb(kChannelRgb[static_cast<std::size_t>(channel)]);
    }
    // Y axis 0 has silver labels on a light grey scale line; the others take their channel's
    // colour for both.
    static QColor YAxisLabel(int axis) { return axis == 0 ? Silver() : Trace(axis); }
    static QColor YAxisLine(int axis) { return axis == 0 ? QColor(221, 221, 221) : Trace(axis); }
};

}  // namespace tracelet
