#include "TriggerDisplay.h"

#include "acquisition/AcquisitionRun.h"
#include "acquisition/ChannelTraces.h"
#include "measure/Measurement.h"
#include "plot/PlotController.h"
#include "plot/PlotModel.h"

#include <algorithm>
#include <cmath>

namespace tracelet {

TriggerDisplay::TriggerDisplay(Parts parts, QObject* parent) : QObject(parent), parts_(parts) {
    steady_.start();
    scaling_ = parts_.measurement.Scaling(0);
    trigger_.Configure(trigger_.Settings(), scaling_);
    connect(&parts_.run, &AcquisitionRun::PointsAppended, this, &TriggerDisplay::Tick);
    connect(&parts_.run, &AcquisitionRun::AcquisitionReset, this, &TriggerDisplay::Restart);
    // A new scaling moves the level's words; the level itself stays in engineering units.
    connect(&parts_.measurement, &Measurement::Changed, this, &TriggerDisplay::Reconfigure);
    // Resume gives the X axis back to tracking; a held picture takes it again at once.
    connect(&parts_.plotController, &PlotController::ToolbarStateChanged, this,
            &TriggerDisplay::ApplyHold);
}

void TriggerDisplay::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (enabled_) {
        // Edges are looked for in what arrives from now on.
        trigger_.Reset();
        fedEnd_ = parts_.traces[static_cast<std::size_t>(Settings().Channel)].AppendedSinceClear();
        eventX_.reset();
        ApplyHold();
    } else if (Live()) {
        parts_.plot.SetXTracking(true);
    }
    ShowMarks();
    emit Changed();
}

void TriggerDisplay::Configure(const TriggerSettings& settings) {
    const bool newSource = settings.Channel != Settings().Channel;
    scaling_ = parts_.measurement.Scaling(static_cast<std::size_t>(settings.Channel));
    trigger_.Configure(settings, scaling_);
    if (newSource) {
        trigger_.Reset();
        fedEnd_ = parts_.traces[static_cast<std::size_t>(settings.Channel)].AppendedSinceClear();
        eventX_.reset();
    }
    ApplyHold();
    ShowMarks();
    emit Changed();
}

void TriggerDisplay::Reconfigure() {
    // The measurement also changes with every link health update; only a new scaling matters.
    const ChannelScaling& scaling =
        parts_.measurement.Scaling(static_cast<std::size_t>(Settings().Channel));
    if (scaling == scaling_) {
        return;
    }
    scaling_ = scaling;
    trigger_.Configure(Settings(), scaling_);
    ShowMarks();
    emit Changed();
}

void TriggerDisplay::Arm() {
    trigger_.Arm();
    ApplyHold();
    emit Changed();
}

void TriggerDisplay::Force() {
    trigger_.Force();
    emit Changed();
}

void TriggerDisplay::ReleaseForLoad() {
    Restart();
    if (enabled_ && Live()) {
        parts_.plot.SetXTracking(true);
    }
}

void TriggerDisplay::Restart() {
    trigger_.Reset();
    fedEnd_ = 0;
    eventX_.reset();
    ShowMarks();
    emit Changed();
}

void TriggerDisplay::Tick() {
    if (!enabled_) {
        return;
    }
    FeedNewWords();
    trigger_.SetScreenWidth(parts_.run.ScreenWidth());
    // While the user holds the view, events wait; the latest complete one shows on Resume.
    if (Live()) {
        if (const std::optional<std::uint64_t> event = trigger_.TakeEvent(Now())) {
            ShowEvent(*event);
        }
        ApplyHold();
    }
    emit Changed();
}

void TriggerDisplay::FeedNewWords() {
    const ChannelTrace& source = parts_.traces[static_cast<std::size_t>(Settings().Channel)];
    const std::uint64_t end = source.AppendedSinceClear();
    if (end < fedEnd_) {
        // Cleared behind our back (a loaded capture): numbering starts again.
        trigger_.Reset();
        fedEnd_ = 0;
    }
    std::uint64_t sequence = std::max(fedEnd_, source.FirstSequence());
    for (const std::span<const std::int16_t> piece : source.Pieces(sequence, end)) {
        trigger_.Feed(piece, sequence);
        sequence += piece.size();
    }
    fedEnd_ = end;
}

void TriggerDisplay::ShowEvent(std::uint64_t event) {
    const ChannelTrace& source = parts_.traces[static_cast<std::size_t>(Settings().Channel)];
    const TriggerView view = trigger_.ViewAround(event, source.FirstSequence());
    eventX_ = source.SequenceX(event);
    parts_.plot.ShowXRange(source.SequenceX(view.Begin),
                           static_cast<double>(view.End - view.Begin));
}

bool TriggerDisplay::Live() const {
    return parts_.plotController.ToolbarState().pauseEnabled;
}

void TriggerDisplay::ApplyHold() {
    if (!enabled_ || !Live()) {
        return;
    }
    const bool follows = trigger_.Follows(Now());
    parts_.plot.SetXTracking(follows);
    if (follows) {
        // Scrolling again: the last event's line would only scroll away with the data.
        eventX_.reset();
    }
    ShowMarks();
}

void TriggerDisplay::ShowMarks() {
    if (!enabled_) {
        parts_.plot.SetTriggerMarks(std::nullopt);
        return;
    }
    TriggerMarks marks;
    marks.channel = static_cast<std::size_t>(Settings().Channel);
    marks.eventX = eventX_;
    const double level = parts_.measurement.Scaling(marks.channel).PlottedWord(Settings().Level);
    if (std::isfinite(level)) {
        marks.level = level;
    }
    parts_.plot.SetTriggerMarks(marks);
}

}  // namespace tracelet
