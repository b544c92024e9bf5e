/*
 * Fixed plot colours, returned as new QColor values; trace colours come from kChannelRgb, indexed
 * by channel.
 */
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

    // channel must be a valid index into kChannelRgb.
    static QColor Trace(int channel) {
        return QColor::fromRgb(kChannelRgb[static_cast<std::size_t>(channel)]);
    }
};

}  // namespace tracelet
