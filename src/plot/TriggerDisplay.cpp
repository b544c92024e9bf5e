#include "TriggerDisplay.h"

#include "acquisition/AcquisitionRun.h"
#include "acquisition/ChannelTraces.h"
#include "measure/DerivedTraces.h"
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
        fedEnd_ = parts_.traces[0].AppendedSinceClear();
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
    if (IsDerived(settings.Channel)) {
        trigger_.ConfigureValues(settings);
    } else {
        scaling_ = parts_.measurement.Scaling(static_cast<std::size_t>(settings.Channel));
        trigger_.Configure(settings, scaling_);
    }
    if (newSource) {
        trigger_.Reset();
        fedEnd_ = parts_.traces[0].AppendedSinceClear();
        eventX_.reset();
    }
    ApplyHold();
    ShowMarks();
    emit Changed();
}

void TriggerDisplay::Reconfigure() {
    // The measurement also changes with every link health update; only a new scaling of a
    // channel's words matters (a derived channel's level is in its own units).
    if (IsDerived(Settings().Channel)) {
        return;
    }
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
    // Every channel, derived ones too, holds the points of the same running numbers.
    const ChannelTrace& numbering = parts_.traces[0];
    const std::uint64_t end = numbering.AppendedSinceClear();
    if (end < fedEnd_) {
        // Cleared behind our back (a loaded capture): numbering starts again.
        trigger_.Reset();
        fedEnd_ = 0;
    }
    std::uint64_t sequence = std::max(fedEnd_, numbering.FirstSequence());
    const int channel = Settings().Channel;
    if (IsDerived(channel)) {
        values_.clear();
        parts_.derived.AppendValues(static_cast<std::size_t>(channel) - kChannelCount,
                                    {sequence, end}, values_);
        trigger_.Feed(std::span<const double>(values_), sequence);
    } else {
        const ChannelTrace& source = parts_.traces[static_cast<std::size_t>(channel)];
        for (const std::span<const std::int16_t> piece : source.Pieces(sequence, end)) {
            trigger_.Feed(piece, sequence);
            sequence += piece.size();
        }
    }
    fedEnd_ = end;
}

void TriggerDisplay::ShowEvent(std::uint64_t event) {
    const ChannelTrace& numbering = parts_.traces[0];
    const TriggerView view = trigger_.ViewAround(event, numbering.FirstSequence());
    eventX_ = numbering.SequenceX(event);
    parts_.plot.ShowXRange(numbering.SequenceX(view.Begin),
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
    if (IsDerived(Settings().Channel)) {
        marks.level = Settings().Level;  // on the derived channel's own axis
    } else if (const double level =
                   parts_.measurement.Scaling(marks.channel).PlottedWord(Settings().Level);
               std::isfinite(level)) {
        marks.level = level;
    }
    parts_.plot.SetTriggerMarks(marks);
}

}  // namespace tracelet
