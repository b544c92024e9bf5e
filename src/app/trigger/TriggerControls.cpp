/*
 * Builds the trigger toolbar and keeps it, the TriggerDisplay and the stored measurement settings
 * in step. User edits go through ApplyControls, which reads every control into one TriggerSettings
 * and hands it to Use; Use reconfigures the display and stores the settings only when they differ.
 * ShowSettings works the other way, filling the controls from stored settings before applying
 * them. The origin box splits the work between the PC trigger (display_) and
 * TargetRecorderControls, which sits at the end of the same bar and reads these settings through a
 * callback. ShowOrigin decides which of the two is active.
 */
#include "TriggerControls.h"

#include "TargetRecorderControls.h"

#include "app/window/ChannelEdits.h"
#include "app/window/WindowParts.h"
#include "common/UserDialogs.h"
#include "measure/Measurement.h"
#include "widgets/NewComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolBar>

#include <cmath>

namespace tracelet {

namespace {

// Width in pixels of the level and hysteresis boxes.
constexpr int kNumberEditWidth = 80;

// Up to 10 significant digits in 'g' form: 0.1 shows as "0.1" and 1e-12 as "1e-12".
QString NumberText(double value) {
    return QString::number(value, 'g', 10);
}

QString StatusText(TriggerStatus status) {
    switch (status) {
        case TriggerStatus::Armed:
            return QStringLiteral("Armed");
        case TriggerStatus::Waiting:
            return QStringLiteral("Waiting");
        case TriggerStatus::Triggered:
            return QStringLiteral("Triggered");
    }
    // Reached only for a value outside the three listed statuses.
    return {};
}

ExitLineEdit* NewNumberEdit(const QString& name, double value, const QString& hint) {
    auto* edit = new ExitLineEdit(NumberText(value));
    edit->setObjectName(name);
    edit->setFixedWidth(kNumberEditWidth);
    edit->setToolTip(hint);
    return edit;
}

}  // namespace

// display_ is configured before BuildBar, which fills the controls from display_.Settings(). The
// recorder is created after BuildBar because it appends to bar_. ShowUnit and ShowStatus run once
// to give the labels their first text.
TriggerControls::TriggerControls(const WindowParts& window, TriggerDisplay::Parts parts,
                                 TargetControls& target, UserDialogs& dialogs)
    : QObject(&window.window),
      display_(parts, this),
      dialogs_(dialogs),
      measurement_(parts.measurement),
      show_(new QAction(QStringLiteral("&Trigger"), &window.window)) {
    show_->setObjectName(QStringLiteral("Trigger1"));
    show_->setCheckable(true);
    show_->setStatusTip(QStringLiteral("Hold the picture still on an edge of a channel"));
    connect(show_, &QAction::toggled, this, &TriggerControls::ShowBar);
    display_.Configure(measurement_.Settings().Trigger);
    BuildBar(window.window);
    // The callback reads display_ on every call, so the recorder always sees the current source,
    // edge, level, hysteresis and pre share.
    recorder_ = new TargetRecorderControls(
        *bar_, {parts.traces, parts.run, parts.plot, parts.measurement, target, dialogs},
        [this] { return display_.Settings(); }, this);
    recorder_->ShowSettings(display_.Settings().Recorder);
    connect(recorder_, &TargetRecorderControls::Changed, this, &TriggerControls::ApplyControls);
    connect(&display_, &TriggerDisplay::Changed, this, &TriggerControls::ShowStatus);
    connect(&parts.measurement, &Measurement::Changed, this, &TriggerControls::ShowUnit);
    ShowUnit();
    ShowStatus();
    window.view.addAction(show_);
}

void TriggerControls::BuildBar(QMainWindow& window) {
    // The break starts a new toolbar row, so the trigger bar sits below the existing toolbars.
    window.addToolBarBreak();
    bar_ = window.addToolBar(QStringLiteral("Trigger"));
    bar_->setObjectName(QStringLiteral("TriggerBar"));
    // Shown and hidden by its View entry alone, which also turns the trigger on and off.
    bar_->toggleViewAction()->setVisible(false);
    bar_->hide();

    const TriggerSettings& settings = display_.Settings();
    origin_ =
        NewComboBox(QStringLiteral("TriggerOrigin"), {"PC", "Target recorder"},
                    QStringLiteral("Where the trigger acts: on the frames the PC receives, or "
                                   "in the target's recorder at every call of its monitor"));
    // Origin, edge and mode boxes list their items in enum order. ApplyControls casts indices
    // straight back to the enums, so the order must stay matched.
    origin_->setCurrentIndex(static_cast<int>(settings.Origin));
    source_ = NewComboBox(QStringLiteral("TriggerSource"), {"CH1", "CH2", "CH3", "CH4"},
                          QStringLiteral("The channel whose edges trigger"));
    // Derived channels follow CH1..CH4, so a box index equals the settings' channel number.
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        source_->addItem(DerivedName(k));
    }
    source_->setCurrentIndex(settings.Channel);
    edge_ = NewComboBox(QStringLiteral("TriggerEdge"), {"Rising", "Falling", "Either"},
                        QStringLiteral("The direction of the crossing that triggers"));
    edge_->setCurrentIndex(static_cast<int>(settings.Edge));
    level_ = NewNumberEdit(QStringLiteral("TriggerLevel"), settings.Level,
                           QStringLiteral("The level to cross, in the channel's units"));
    unit_ = new QLabel;
    unit_->setObjectName(QStringLiteral("TriggerUnit"));
    hysteresis_ = NewNumberEdit(
        QStringLiteral("TriggerHysteresis"), settings.Hysteresis,
        QStringLiteral("How far the signal must be on the other side of the level first, "
                       "so noise around the level does not trigger"));
    pre_ = new QSpinBox;
    pre_->setObjectName(QStringLiteral("TriggerPre"));
    pre_->setRange(0, 100);
    pre_->setSuffix(QStringLiteral(" %"));
    pre_->setValue(static_cast<int>(std::lround(settings.PrePercent)));
    pre_->setToolTip(QStringLiteral("The share of the screen width shown before the event"));
    mode_ = NewComboBox(QStringLiteral("TriggerMode"), {"Auto", "Normal", "Single"},
                        QStringLiteral("Auto scrolls while no edge comes; Normal only shows edges; "
                                       "Single holds the first edge after Arm"));
    mode_->setCurrentIndex(static_cast<int>(settings.Mode));
    auto* arm = new QPushButton(QStringLiteral("Arm"));
    arm->setObjectName(QStringLiteral("TriggerArm"));
    arm->setToolTip(QStringLiteral("Look for the next edge; in Single, release the held one"));
    auto* force = new QPushButton(QStringLiteral("Force"));
    force->setObjectName(QStringLiteral("TriggerForce"));
    force->setToolTip(QStringLiteral("Trigger now, as if an edge had come"));
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("TriggerStatus"));

    const auto label = [this](const QString& text) { bar_->addWidget(new QLabel(text)); };
    bar_->addWidget(origin_);
    label(QStringLiteral(" Trigger "));
    bar_->addWidget(source_);
    bar_->addWidget(edge_);
    label(QStringLiteral(" Level "));
    bar_->addWidget(level_);
    bar_->addWidget(unit_);
    label(QStringLiteral(" Hysteresis "));
    bar_->addWidget(hysteresis_);
    label(QStringLiteral(" Pre "));
    bar_->addWidget(pre_);
    // Only mode, Arm, Force and status are PC-only. Source, edge, level, hysteresis and pre are
    // shared with the recorder, whose own entries follow at the bar's end.
    pcEntries_ << bar_->addWidget(mode_) << bar_->addWidget(arm) << bar_->addWidget(force)
               << bar_->addSeparator() << bar_->addWidget(status_);

    // activated fires only on a user's choice, so setCurrentIndex in ShowSettings does not call
    // ApplyControls.
    for (QComboBox* combo : {source_, edge_, mode_}) {
        connect(combo, &QComboBox::activated, this, &TriggerControls::ApplyControls);
    }
    connect(pre_, &QSpinBox::valueChanged, this, &TriggerControls::ApplyControls);
    // A number is read when the box emits Exited or on Enter, not on each keystroke, so half-typed
    // values are never applied.
    for (ExitLineEdit* edit : {level_, hysteresis_}) {
        connect(edit, &ExitLineEdit::Exited, this, &TriggerControls::ApplyControls);
        connect(edit, &QLineEdit::returnPressed, this, &TriggerControls::ApplyControls);
    }
    connect(source_, &QComboBox::activated, this, &TriggerControls::ShowUnit);
    // ShowOrigin runs first so the active trigger and the visible entries switch before the new
    // origin is stored.
    connect(origin_, &QComboBox::activated, this, [this] {
        ShowOrigin();
        ApplyControls();
    });
    connect(arm, &QPushButton::clicked, &display_, &TriggerDisplay::Arm);
    connect(force, &QPushButton::clicked, &display_, &TriggerDisplay::Force);
}

// The View entry drives both the bar and ShowOrigin, so a trigger acts only while the bar is
// shown.
void TriggerControls::ShowBar(bool shown) {
    bar_->setVisible(shown);
    ShowOrigin();
}

void TriggerControls::ShowOrigin() {
    const bool onTarget = origin_->currentIndex() == 1;
    for (QAction* entry : pcEntries_) {
        entry->setVisible(!onTarget);
    }
    ShowSources();
    // While the bar is shown exactly one of the PC trigger and the recorder is on; when it is
    // hidden neither is.
    display_.SetEnabled(show_->isChecked() && !onTarget);
    recorder_->SetActive(show_->isChecked() && onTarget);
}

// Text that does not parse, or a negative value when nonNegative is set, puts the current value
// back in the box, shows the refusal and returns nullopt. For example, a hysteresis of "-1"
// reverts to the old value.
std::optional<double> TriggerControls::ReadNumber(QLineEdit& edit, double current, bool nonNegative,
                                                  const QString& refusal) {
    const std::optional<double> value = ParseDecimal(edit.text());
    if (value && !(nonNegative && *value < 0.0)) {
        return value;
    }
    edit.setText(NumberText(current));
    dialogs_.ShowMessage(refusal);
    return std::nullopt;
}

// Both numbers are read first. A refused one keeps the value in force while the other controls
// still apply.
void TriggerControls::ApplyControls() {
    TriggerSettings settings = display_.Settings();
    const std::optional<double> level =
        ReadNumber(*level_, settings.Level, false, QStringLiteral("Invalid Trigger Level"));
    const std::optional<double> hysteresis = ReadNumber(
        *hysteresis_, settings.Hysteresis, true, QStringLiteral("Invalid Trigger Hysteresis"));
    settings.Channel = source_->currentIndex();
    settings.Edge = static_cast<TriggerEdge>(edge_->currentIndex());
    settings.Level = level.value_or(settings.Level);
    settings.Hysteresis = hysteresis.value_or(settings.Hysteresis);
    settings.PrePercent = pre_->value();
    settings.Mode = static_cast<TriggerMode>(mode_->currentIndex());
    settings.Origin = static_cast<TriggerOrigin>(origin_->currentIndex());
    // The recorder's settings travel inside TriggerSettings, so they are stored with the rest.
    settings.Recorder = recorder_->Settings();
    Use(settings);
}

// The comparison covers every field, including the recorder's settings.
void TriggerControls::Use(const TriggerSettings& settings) {
    // Leaving a box unchanged does not arm the trigger again.
    if (!(settings == display_.Settings())) {
        display_.Configure(settings);
        // Only the Trigger member of a copy of the whole measurement settings is replaced, so the
        // other settings stay as they are.
        MeasureSettings kept = measurement_.Settings();
        kept.Trigger = settings;
        measurement_.SetSettings(kept);
    }
}

// setCurrentIndex and setText emit no activated or Exited, so nothing here calls ApplyControls.
// Use then applies the settings directly, and ShowOrigin and ShowUnit refresh what depends on
// them.
void TriggerControls::ShowSettings(const TriggerSettings& settings) {
    source_->setCurrentIndex(settings.Channel);
    edge_->setCurrentIndex(static_cast<int>(settings.Edge));
    level_->setText(NumberText(settings.Level));
    hysteresis_->setText(NumberText(settings.Hysteresis));
    {
        // The share as given, not as the box rounds it.
        const QSignalBlocker quiet(pre_);
        pre_->setValue(static_cast<int>(std::lround(settings.PrePercent)));
    }
    mode_->setCurrentIndex(static_cast<int>(settings.Mode));
    origin_->setCurrentIndex(static_cast<int>(settings.Origin));
    recorder_->ShowSettings(settings.Recorder);
    Use(settings);
    ShowOrigin();
    ShowUnit();
}

void TriggerControls::ShowSources() {
    // The derived channels come after CH1..CH4; only defined ones can be picked, and only for the
    // PC's trigger, since they exist on the PC alone.
    const DerivedChannels& derived = measurement_.Settings().Derived;
    const bool onTarget = origin_->currentIndex() == 1;
    // A QComboBox filled by addItems uses a QStandardItemModel by default; that model lets single
    // entries be disabled.
    auto* entries = qobject_cast<QStandardItemModel*>(source_->model());
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        const int row = static_cast<int>(kChannelCount + k);
        const QString title = DerivedTitle(derived, k);
        // When the title differs from DerivedName, the entry shows both, name first.
        source_->setItemText(row, title == DerivedName(k)
                                      ? title
                                      : QStringLiteral("%1 %2").arg(DerivedName(k), title));
        // An entry can be picked only if its derived channel is defined and the origin is the PC.
        entries->item(row)->setEnabled(derived[k].Defined() && !onTarget);
    }
}

void TriggerControls::ShowUnit() {
    ShowSources();
    const auto source = static_cast<std::size_t>(source_->currentIndex());
    // Below kChannelCount the unit is the channel's scaling unit; above it, the derived channel's
    // unit, indexed from 0.
    unit_->setText(source < kChannelCount
                       ? measurement_.Scaling(source).Unit
                       : measurement_.Settings().Derived[source - kChannelCount].Unit);
}

void TriggerControls::ShowStatus() {
    // Empty while the PC trigger is not enabled.
    status_->setText(display_.Enabled() ? StatusText(display_.Status()) : QString());
}

}  // namespace tracelet
