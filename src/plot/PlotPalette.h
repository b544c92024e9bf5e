#pragma once

#include "PlotColors.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cstdint>

namespace tracelet {

// The colours a picture of the plot is drawn in: the screen's (black background) or a light one
// for print, where each trace colour (Colour) is darkened until it reads on white (yellow turns
// dark gold).
struct PlotPalette {
    QColor background;
    QColor grid;
    QColor text;
    bool light = false;

    static PlotPalette Screen() {
        return {PlotColors::Background(), PlotColors::Grid(), PlotColors::Silver(), false};
    }
    static PlotPalette Print() {
        return {Qt::white, QColor(200, 200, 200), QColor(32, 32, 32), true};
    }

    QColor Cursor() const { return light ? Qt::black : PlotColors::Cursor(); }
    QColor Trigger() const { return PlotColors::Trigger(); }
    QColor Trace(int channel) const {
        return Colour(kChannelRgb[static_cast<std::size_t>(channel)]);
    }
    // Y axis 0 has labels in the text colour on a lighter scale line; the others take their
    // channel's colour for both.
    QColor YAxisLabel(int axis) const { return axis == 0 ? text : Trace(axis); }
    QColor YAxisLine(int axis) const {
        return axis != 0 ? Trace(axis) : light ? text : QColor(221, 221, 221);
    }

    QColor Colour(std::uint32_t screenRgb) const {
        const QColor colour = QColor::fromRgb(screenRgb);
        if (!light) {
            return colour;
        }
        // CH1..CH4 have print colours of their own, chosen to be told apart on paper.
        constexpr std::array<std::uint32_t, kChannelCount> kPrintRgb{0xC00000, 0xB8860B, 0x0000C0,
                                                                     0xA000A0};
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            if (kChannelRgb[c] == screenRgb) {
                return QColor::fromRgb(kPrintRgb[c]);
            }
        }
        // Relative luminance kept at most that of a mid grey, hue kept.
        constexpr double kMostLuminance = 0.45;
        const double luminance =
            0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
        const double scale = luminance > kMostLuminance ? kMostLuminance / luminance : 1.0;
        const auto darker = [scale](int channel) {
            return std::clamp(static_cast<int>(channel * scale + 0.5), 0, 255);
        };
        return QColor(darker(colour.red()), darker(colour.green()), darker(colour.blue()));
    }
};

}  // namespace tracelet
