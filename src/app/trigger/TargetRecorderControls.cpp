/*
 * Drives the trigger bar's controls for a recorder that runs on the target. Arm checks its
 * preconditions in order, then Request turns the samples, divider and mode boxes, plus the trigger
 * settings fetched through trigger_, into a RecordRequest for the TargetLink. The link's signals
 * then update the status text, the progress and the finished burst. A whole burst replaces the
 * traces and moves the plot to sample indices with trigger marks; a burst with lost frames is
 * reported and dropped. In Normal mode every burst, whole or not, leads to a new Request while the
 * run is running.
 */
#include "TargetRecorderControls.h"

#include "acquisition/AcquisitionRun.h"
#include "acquisition/ChannelTraces.h"
#include "app/target/TargetControls.h"
#include "common/UserDialogs.h"
#include "measure/Measurement.h"
#include "measure/SiFormat.h"
#include "plot/PlotModel.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracelet {

namespace {

// 65535, the largest value of the std::uint16_t request fields; it also bounds the spin boxes.
constexpr int kMaxField = std::numeric_limits<std::uint16_t>::max();

// The engineering value as the whole word the target compares, bit-field position included.
std::int32_t RawWord(const ChannelScaling& scaling, double value) {
    // The field value from PlottedWord is rounded, then multiplied by 2^BitShift so it sits where
    // the field lies in the word. For example, a field value of 3 with BitShift 4 becomes 48.
    const double word = std::round(scaling.PlottedWord(value)) * std::ldexp(1.0, scaling.BitShift);
    // Signed words clamp to -32768..32767 and unsigned ones to 0..65535. A non-finite product
    // becomes 0 rather than reaching the cast.
    const double low = scaling.Signed ? std::numeric_limits<std::int16_t>::min() : 0.0;
    const double high = scaling.Signed ? std::numeric_limits<std::int16_t>::max() : kMaxField;
    return std::isfinite(word) ? static_cast<std::int32_t>(std::clamp(word, low, high)) : 0;
}

}  // namespace

// link_ is bound once from parts.target, so every connection below stays with that one link. The
// boxes start at 1000 samples and divider 1.
TargetRecorderControls::TargetRecorderControls(QToolBar& bar, Parts parts,
                                               std::function<TriggerSettings()> trigger,
                                               QObject* parent)
    : QObject(parent), parts_(parts), trigger_(std::move(trigger)), link_(parts.target.Link()) {
    samples_ = new QSpinBox;
    samples_->setObjectName(QStringLiteral("RecorderSamples"));
    // ShowDescription later lowers this maximum to the capacity the target states.
    samples_->setRange(1, kMaxField);
    samples_->setValue(1000);
    samples_->setToolTip(QStringLiteral("How many samples one burst holds"));
    divider_ = new QSpinBox;
    divider_->setObjectName(QStringLiteral("RecorderDivider"));
    divider_->setRange(1, kMaxField);
    divider_->setToolTip(QStringLiteral("The target keeps every D-th call of its monitor routine"));
    period_ = new QLabel;
    period_->setObjectName(QStringLiteral("RecorderPeriod"));
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("RecorderMode"));
    mode_->addItems({QStringLiteral("Single"), QStringLiteral("Normal")});
    mode_->setToolTip(
        QStringLiteral("Single holds the burst until Arm; Normal arms again after "
                       "each burst"));
    auto* arm = new QPushButton(QStringLiteral("Arm"));
    arm->setObjectName(QStringLiteral("RecorderArm"));
    arm->setToolTip(QStringLiteral("Ask the target for the next burst"));
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("RecorderStatus"));

    // addWidget and addSeparator each return the bar's QAction for that item. Keeping them in
    // entries_ lets SetActive show or hide the whole group. They start hidden because active_
    // starts false.
    entries_ << bar.addWidget(new QLabel(QStringLiteral(" Samples "))) << bar.addWidget(samples_)
             << bar.addWidget(new QLabel(QStringLiteral(" Divider "))) << bar.addWidget(divider_)
             << bar.addWidget(period_) << bar.addWidget(mode_) << bar.addWidget(arm)
             << bar.addSeparator() << bar.addWidget(status_);
    for (QAction* entry : entries_) {
        entry->setVisible(false);
    }

    // Only the divider changes the period label; samples and mode do not.
    connect(divider_, &QSpinBox::valueChanged, this, &TargetRecorderControls::ShowPeriod);
    for (QSpinBox* box : {samples_, divider_}) {
        connect(box, &QSpinBox::valueChanged, this, &TargetRecorderControls::Changed);
    }
    // activated fires only on a user's choice, not on setCurrentIndex. That is why ShowSettings
    // needs no blocker for the mode box.
    connect(mode_, &QComboBox::activated, this, &TargetRecorderControls::Changed);
    connect(arm, &QPushButton::clicked, this, &TargetRecorderControls::Arm);
    connect(&link_, &TargetLink::Described, this, &TargetRecorderControls::ShowDescription);
    connect(&link_, &TargetLink::RecordStateChanged, this, &TargetRecorderControls::ShowState);
    connect(&link_, &TargetLink::BurstProgress, this, &TargetRecorderControls::ShowProgress);
    connect(&link_, &TargetLink::BurstReceived, this, &TargetRecorderControls::ShowBurst);
    connect(&link_, &TargetLink::RecordEnded, this, &TargetRecorderControls::Report);
    // Starting or stopping a run clears the old status. A new run also drops the burst divider so
    // measurements go back to live frames.
    connect(&parts_.run, &AcquisitionRun::RunningChanged, this, [this](bool running) {
        status_->clear();
        if (running) {
            // A new run shows live frames until its first burst.
            parts_.measurement.SetBurstDivider(std::nullopt);
        }
    });
    ShowPeriod();
}

// Calling again with the same value does nothing. Deactivating aborts any recording in progress,
// returns the plot to live frames and clears the status.
void TargetRecorderControls::SetActive(bool active) {
    if (active == active_) {
        return;
    }
    active_ = active;
    for (QAction* entry : entries_) {
        entry->setVisible(active);
    }
    if (!active) {
        link_.Abort();
        ShowLive();
        status_->clear();
    }
}

RecorderSettings TargetRecorderControls::Settings() const {
    // Index 1 is "Normal" in the mode box's item order.
    return {samples_->value(), divider_->value(), mode_->currentIndex() == 1};
}

void TargetRecorderControls::ShowSettings(const RecorderSettings& settings) {
    // The blockers keep loaded values from emitting Changed as if typed. Because the divider's
    // signal is blocked, ShowPeriod has to be called by hand below.
    const QSignalBlocker quietSamples(samples_);
    const QSignalBlocker quietDivider(divider_);
    samples_->setValue(settings.Samples);
    divider_->setValue(settings.Divider);
    mode_->setCurrentIndex(settings.Normal ? 1 : 0);
    ShowPeriod();
}

void TargetRecorderControls::ShowLive() {
    parts_.run.ShowLive();
    parts_.measurement.SetBurstDivider(std::nullopt);
}

// The checks run in this order: features on, run running, recorder described, recorder present.
// The first one that fails reports its message and nothing is sent.
void TargetRecorderControls::Arm() {
    if (!parts_.target.FeaturesOn()) {
        Report(QStringLiteral(
            "The recorder is on the target: tick Setup > Target features, then press RUN"));
        return;
    }
    if (!parts_.run.IsRunning()) {
        Report(QStringLiteral("The recorder is on the target: press RUN first"));
        return;
    }
    if (!link_.Info()) {
        Report(QStringLiteral("The target has not described its recorder: STOP and RUN again"));
        return;
    }
    if (!link_.Info()->CanRecord()) {
        Report(QStringLiteral("The target has no recorder"));
        return;
    }
    Request();
}

void TargetRecorderControls::Request() {
    // Source indices at or above kChannelCount are the derived channels listed after CH1..CH4.
    if (trigger_().Channel >= static_cast<int>(kChannelCount)) {
        // A derived channel exists only on the PC.
        Report(
            QStringLiteral("The target's recorder triggers on CH1 to CH4: pick one of them as "
                           "the trigger source"));
        return;
    }
    link_.Record(RequestFromControls());
}

RecordRequest TargetRecorderControls::RequestFromControls() const {
    const TriggerSettings settings = trigger_();
    const ChannelScaling& scaling =
        parts_.measurement.Scaling(static_cast<std::size_t>(settings.Channel));
    RecordRequest request;
    request.Samples = static_cast<std::uint16_t>(samples_->value());
    request.Divider = static_cast<std::uint16_t>(divider_->value());
    request.TriggerChannel = static_cast<std::uint8_t>(settings.Channel);
    request.Edge = static_cast<RecordEdge>(settings.Edge);
    request.Level = static_cast<std::int16_t>(RawWord(scaling, settings.Level));
    // Dividing by |Slope()| turns engineering units into raw counts, then the shift places them in
    // the word. For example, 0.5 with slope 0.1 and BitShift 2 gives 5 × 4 = 20. A zero slope
    // gives an infinite quotient, which becomes 0.
    const double hysteresis = std::round(settings.Hysteresis / std::abs(scaling.Slope()) *
                                         std::ldexp(1.0, scaling.BitShift));
    request.Hysteresis = static_cast<std::uint16_t>(
        std::isfinite(hysteresis) ? std::clamp(hysteresis, 0.0, double(kMaxField)) : 0.0);
    // The share of the burst taken before the trigger. For example, 1000 samples at 25 % gives
    // 250, and 100 % clamps to the last sample, 999.
    const long pre = std::lround(request.Samples * settings.PrePercent / 100.0);
    request.PreTrigger = static_cast<std::uint16_t>(std::clamp(pre, 0L, request.Samples - 1L));
    request.Unsigned = !scaling.Signed;
    return request;
}

// Idle and Requested leave the status as it is. Receiving starts the timer that ShowBurst reads as
// the line time.
void TargetRecorderControls::ShowState(RecordState state) {
    switch (state) {
        case RecordState::Idle:
        case RecordState::Requested:
            break;
        case RecordState::Armed:
            status_->setText(QStringLiteral("Armed"));
            break;
        case RecordState::Triggered:
            status_->setText(QStringLiteral("Triggered"));
            break;
        case RecordState::Receiving:
            lineTime_.start();
            break;
    }
}

void TargetRecorderControls::ShowProgress(int received, int expected) {
    // Integer percent: 37 of 120 shows 30 %. An expected count of 0 shows 100 instead of dividing
    // by zero.
    status_->setText(
        QStringLiteral("Receiving %1%").arg(expected > 0 ? received * 100 / expected : 100));
}

void TargetRecorderControls::ShowBurst(const Burst& burst) {
    // Time since Receiving began, or 0 if that state was never seen.
    const double seconds = lineTime_.isValid() ? lineTime_.elapsed() / 1000.0 : 0.0;
    if (!burst.Whole) {
        // A burst with a gap would show a wrong picture as a true one.
        status_->clear();
        Report(QStringLiteral("The burst lost frames (%1 of %2 samples arrived); it is not shown")
                   .arg(burst.Samples.size())
                   .arg(burst.Expected));
    } else {
        // Order matters: the run switches to burst display and the measurement takes the burst's
        // divider before the traces are cleared and refilled. The plot then stops following X and
        // shows 0 up to the sample count.
        parts_.run.BeginBurst();
        parts_.measurement.SetBurstDivider(burst.Divider);
        parts_.traces.Clear();
        AppendBurst(burst, parts_.traces);
        parts_.plot.SetXTracking(false);
        parts_.plot.ShowXRange(0.0, static_cast<double>(burst.Samples.size()));
        TriggerMarks marks;
        marks.channel = static_cast<std::size_t>(trigger_().Channel);
        // Without a trigger index no event mark is set; likewise a non-finite level sets no level
        // mark.
        if (burst.TriggerIndex) {
            marks.eventX = static_cast<double>(*burst.TriggerIndex);
        }
        const double level =
            parts_.measurement.Scaling(marks.channel).PlottedWord(trigger_().Level);
        if (std::isfinite(level)) {
            marks.level = level;
        }
        parts_.plot.SetTriggerMarks(marks);
        status_->setText(QStringLiteral("Done, line time %1").arg(FormatSi(seconds, "s")));
    }
    // Normal re-requests after every burst, dropped ones too, but only while the run is running.
    // It calls Request, not Arm, so the feature checks are not repeated.
    if (mode_->currentIndex() == 1 && parts_.run.IsRunning()) {
        Request();
    }
}

void TargetRecorderControls::ShowDescription(const TargetInfo& info) {
    if (info.CanRecord()) {
        // A stated capacity of 0 or less still leaves a maximum of 1. QSpinBox clamps the current
        // value into the new range.
        samples_->setMaximum(std::max<int>(1, info.Capacity));
    }
    ShowPeriod();
}

// Without a description, or with a period of 0, the label reads as the divider's unit. Otherwise
// it shows period × divider, for example 50000 ns × 20 = 1 ms.
void TargetRecorderControls::ShowPeriod() {
    const std::optional<TargetInfo>& info = link_.Info();
    if (!info || info->PeriodNs == 0) {
        period_->setText(QStringLiteral(" monitor calls "));
        return;
    }
    period_->setText(QStringLiteral(" = %1 ").arg(
        FormatSi(1e-9 * info->PeriodNs * divider_->value(), QStringLiteral("s"))));
}

// Also connected to the link's RecordEnded, so the link's closing messages reach the user through
// the same dialog.
void TargetRecorderControls::Report(const QString& message) {
    parts_.dialogs.ShowMessage(message);
}

}  // namespace tracelet
