/*
 * Builds the checkable Setup action "Target features" and a status bar panel, and ties them to the
 * measurement settings, the acquisition run and the TargetLink this object owns. Toggling the
 * action stores the choice in the measurement and gives the link to the run (or null), and a run
 * start clears any stated period. The link's description fills the panel and, when it states a
 * period, sets the measurement's stated period. Each of these paths emits ReadinessChanged so that
 * listeners such as the write entries check LinkReady() again.
 */
#include "TargetControls.h"

#include "acquisition/AcquisitionRun.h"
#include "app/window/WindowParts.h"
#include "common/UserDialogs.h"
#include "measure/Measurement.h"
#include "measure/SiFormat.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

namespace tracelet {

namespace {

// The target states its period in nanoseconds; for example, 1000 ns times 1e-9 gives 1e-6 s for
// the measurement and for FormatSi.
constexpr double kSecondsPerNanosecond = 1e-9;

// For example, extension 2 with writes, no recorder and PeriodNs 0 gives "Target: extension 2,
// writes, period not stated".
QString InfoText(const TargetInfo& info) {
    QStringList parts{QStringLiteral("Target: extension %1").arg(info.Version)};
    if (info.CanWrite()) {
        parts << QStringLiteral("writes");
    }
    if (info.CanRecord()) {
        parts << QStringLiteral("recorder of %1 samples").arg(info.Capacity);
    }
    parts << (info.PeriodNs != 0
                  ? QStringLiteral("period %1, used for the time axis")
                        .arg(FormatSi(info.PeriodNs * kSecondsPerNanosecond, QStringLiteral("s")))
                  : QStringLiteral("period not stated"));
    return parts.join(QStringLiteral(", "));
}

}  // namespace

TargetControls::TargetControls(const WindowParts& window, Parts parts)
    : QObject(&window.window),
      parts_(parts),
      link_(parts.port, parts.linkMode, this),
      features_(new QAction(QStringLiteral("Target features"), this)),
      panel_(new QLabel) {
    link_.setObjectName(QStringLiteral("TargetLink"));
    features_->setObjectName(QStringLiteral("TargetFeatures1"));
    features_->setCheckable(true);
    features_->setStatusTip(QStringLiteral(
        "At RUN, ask the target for its firmware's extension: writes, recorder, stated period"));
    panel_->setObjectName(QStringLiteral("TargetPanel"));
    panel_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel_->hide();
    window.statusBar.addPermanentWidget(panel_);
    window.setup.addAction(features_);

    // setChecked emits toggled only when the state changes, so Use writing the same value back
    // into the settings does not toggle the action again.
    connect(features_, &QAction::toggled, this, &TargetControls::Use);
    // Settings applied whole (a workspace) show in the menu too.
    connect(&parts_.measurement, &Measurement::Changed, this,
            [this] { features_->setChecked(parts_.measurement.Settings().Target.Features); });
    connect(&parts_.run, &AcquisitionRun::RunningChanged, this, &TargetControls::RunningChanged);
    connect(&link_, &TargetLink::Described, this, &TargetControls::ShowInfo);
    // The panel says "no extension" only while the target has not described itself. A failure
    // after a description keeps the answer shown, but the message always reaches the user.
    connect(&link_, &TargetLink::Failed, this, [this](const QString& message) {
        if (!link_.Info()) {
            panel_->setText(QStringLiteral("Target: no extension"));
            emit ReadinessChanged();
        }
        parts_.dialogs.ShowMessage(message);
    });
    // This is done after the connections so that a stored "on" goes through Use. A stored "off"
    // toggles nothing, which is why the panel starts hidden.
    features_->setChecked(parts_.measurement.Settings().Target.Features);
}

bool TargetControls::FeaturesOn() const {
    return features_->isChecked();
}

bool TargetControls::LinkReady() const {
    // Info() gains a value only through the link's description, so this stays false from RUN until
    // the target answers.
    return FeaturesOn() && parts_.run.IsRunning() && link_.Info().has_value();
}

void TargetControls::Use(bool on) {
    parts_.measurement.SetTarget({on});
    // With a null link the run uses the plain link alone.
    parts_.run.SetTargetLink(on ? &link_ : nullptr);
    panel_->setVisible(on);
    panel_->setText(QStringLiteral("Target: asked at RUN"));
    if (!on) {
        // Turning the features off drops the target's period, so the time axis no longer uses it.
        parts_.measurement.SetStatedPeriod(std::nullopt);
    }
    emit ReadinessChanged();
}

void TargetControls::RunningChanged(bool running) {
    // The run holds the link from RUN to STOP: the choice applies to the next run.
    features_->setEnabled(!running);
    if (running && features_->isChecked()) {
        // The target may have changed since the last run: only its new answer counts.
        parts_.measurement.SetStatedPeriod(std::nullopt);
        panel_->setText(QStringLiteral("Target: waiting for its answer"));
    }
    emit ReadinessChanged();
}

void TargetControls::ShowInfo(const TargetInfo& info) {
    panel_->setText(InfoText(info));
    // A zero period leaves the stated period as RUN cleared it.
    if (info.PeriodNs != 0) {
        parts_.measurement.SetStatedPeriod(info.PeriodNs * kSecondsPerNanosecond);
    }
    emit ReadinessChanged();
}

}  // namespace tracelet
