#pragma once

#include "measure/XySettings.h"
#include "plot/XyPicture.h"

#include <QDockWidget>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace tracelet {

class ChannelSeries;
class Measurement;

// The "XY" dock: one channel against another, the newest points of a run while the plot follows
// it, else the points of the plot's X range in view, at most the chosen number, oldest fading.
// Its channels come from the channel series, so derived channels are offered as they appear.
// Refreshes a few times a second while shown, never while hidden.
class XyDock : public QDockWidget {
    Q_OBJECT
  public:
    struct Sources {
        const ChannelSeries& series;
        Measurement& measurement;    // keeps the dock's settings
        std::function<bool()> live;  // the plot follows the newest points
        std::function<std::pair<double, double>()> visibleX;
    };

    XyDock(Sources sources, QWidget* parent = nullptr);

    // Reads the channels and points again and repaints; nothing while hidden.
    void Refresh();

    // The frame last drawn and how it was painted, for a picture of the dock and for tests.
    const XyFrame& Frame() const { return frame_; }
    void PaintFrame(QPainter& painter, QSize size, const PlotPalette& palette);

  private:
    // The channel lists follow the series' count and titles; the choices stay where they can.
    void UpdateChannelLists();
    void ShowSettings(const XySettings& settings);
    void StoreSettings();
    void GatherPoints();

    Sources sources_;
    QComboBox* xChannel_;
    QComboBox* yChannel_;
    QSpinBox* points_;
    QCheckBox* equalScales_;
    QWidget* canvas_;
    QStringList listed_;  // the titles the lists show
    std::vector<double> x_;
    std::vector<double> y_;
    XyFrame frame_;
    XyPicture picture_;
    QTimer refresh_;
};

}  // namespace tracelet
