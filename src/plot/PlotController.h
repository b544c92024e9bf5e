#pragma once

#include "DisplayFormat.h"
#include "PlotModel.h"
#include "ViewHistory.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace tracelet {

class UserDialogs;

// The enabled, down and checked states of the plot's toolbar buttons and menu entries; the main
// window mirrors them onto its actions.
struct PlotToolbarState {
    bool pauseEnabled = true;
    bool resumeEnabled = false;
    bool unZoomEnabled = false;
    bool reZoomEnabled = false;
    bool moveDown = true;
    bool zoomAxisDown = false;
    bool selDown = false;
    bool zoomSelDown = false;
    bool cursorDown = false;
    bool hexChecked = false;
    bool decChecked = true;

    bool operator==(const PlotToolbarState&) const = default;
};

// Readout texts for CH1..CH4; nothing for a channel whose readout keeps its text.
using ReadoutTexts = std::array<std::optional<QString>, 4>;

// What the main window's plot handlers do, one operation per handler, named after it. The window
// connects its actions and the plot's signals to these and mirrors ToolbarState().
class PlotController : public QObject {
    Q_OBJECT
  public:
    static constexpr double kMarkerSpanLimit = 500.0;
    static constexpr int kCursorOffsetPixels = 10;

    PlotController(PlotModel& model, UserDialogs& dialogs, QObject* parent = nullptr);

    PlotToolbarState ToolbarState() const;
    DisplayFormat Format() const { return format_; }
    std::int32_t IntervalMark() const { return intervalMark_; }
    // The X of the last two interval marks, while the cursor is on and two double clicks have
    // set them; measurements then take the stretch between them.
    std::optional<std::pair<double, double>> IntervalMarks() const;
    const ViewHistory& History() const { return history_; }

    // Display state.
    void ToolButton_PauseClick();
    void ToolButton_ResumeClick();
    void iPlotClick() { ToolButton_PauseClick(); }
    void iPlotXAxisSpanChange() { ToolButton_PauseClick(); }
    void iPlotYAxisSpanChange() { ToolButton_PauseClick(); }

    // Mouse and tool modes.
    void ToolButton_MoveClick();
    void ToolButton_ZoomAxisClick();
    void ToolButton_SelClick();
    void ToolButton_ZoomSelClick();
    void ToolButton_CursorClick();

    // Zooming; each records the view it leaves.
    void ToolButton_ZoomInClick();
    void ToolButton_ZoomOutClick();
    void ToolButton_ZoomInXClick();
    void ToolButton_ZoomOutXClick();
    void ToolButton_ZoomInYClick();
    void ToolButton_ZoomOutYClick();
    void ToolButton_ZoomFitClick(std::uint32_t screenWidth);
    void ToolButton_ZoomAllClick();
    void iPlotBeforeZoomBox() { PushView(); }

    // View history.
    void PushView();
    void ResetViewHistory();
    void ToolButton_UnZoomClick();
    void ToolButton_ReZoomClick();

    // The "Screen Width" entry: the accepted width (1..2147483647), which the caller stores as
    // ScreenWidth; nothing after "Invalid Screen Width" was shown, and then nothing changed.
    std::optional<std::uint32_t> Edit5Exit(const QString& text);

    void Hex1Click();
    void Dec1Click();
    // The marker rule of the 500 ms window timer.
    void Timer1Timer();
    // "Show Y Axis For Ch2".."Ch4": channel 2..4, `ticked` the entry's new state.
    void ShowYAxisforChClick(int channel, bool ticked);

    // The readouts for a mouse at widget pixel x; nothing when the data area has no width.
    std::optional<ReadoutTexts> iPlotMouseMove(int x);
    // With the cursor on, the text for TimeIntervalEdit; with it off, Zoom Fit runs and there
    // is no text.
    std::optional<QString> iPlotDblClick(std::uint32_t screenWidth);

  signals:
    void ToolbarStateChanged();

  private:
    PlotView CurrentView() const;
    void Restore(const PlotView& view);
    void SetAllMarkers(bool visible);
    void MarkersBySpan();
    void ResetYAxes();
    void Notify();

    PlotModel& model_;
    UserDialogs& dialogs_;
    ViewHistory history_;
    bool pauseEnabled_ = true;
    DisplayFormat format_ = DisplayFormat::Dec;
    std::int32_t intervalMark_ = 0;
    std::int32_t previousMark_ = 0;
    int marksSet_ = 0;  // double clicks that set a mark, counted up to two
    PlotToolbarState shown_;
};

}  // namespace tracelet
