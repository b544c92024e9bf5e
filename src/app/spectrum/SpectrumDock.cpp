/*
 * Shows the amplitude spectrum of the chosen channels over the analysis range. The settings live
 * in Measurement: the combo boxes write them through PickSettings, and Measurement::Changed brings
 * them back through ShowSettings, so the boxes and the stored settings stay in step. While the
 * dock is visible, a timer runs Refresh. Refresh collects every input the result depends on into a
 * Basis and calls Compute only when that Basis differs from the last one. Compute fills shown_,
 * spectra_ and readings_ index for index, then draws the view and writes the range, warning and
 * peak lines. ShowPointer and ExportCsv read those same arrays, so they match the last Compute.
 */
#include "SpectrumDock.h"

#include "common/UserDialogs.h"
#include "files/FileFormats.h"
#include "files/FileMessages.h"
#include "files/SpectrumCsv.h"
#include "measure/Measurement.h"
#include "measure/SiFormat.h"
#include "plot/SpectrumView.h"
#include "widgets/NewComboBox.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace tracelet {

namespace {

// The order must match SpectrumWindow: ShowSettings and PickSettings convert between the combo
// index and the enum by casting.
const std::array<const char*, kSpectrumWindowCount> kWindowTexts{"Rectangular", "Hann", "Hamming",
                                                                 "Blackman-Harris", "Flat top"};
// A long spectrum is not worked out more often than this share of the time.
constexpr int kRefreshesPerCompute = 4;

}  // namespace

SpectrumDock::SpectrumDock(const ChannelSeries& series, Measurement& measurement,
                           UserDialogs& dialogs, Sources sources, QWidget* parent)
    : QDockWidget(QStringLiteral("Spectrum"), parent),
      series_(series),
      measurement_(measurement),
      dialogs_(dialogs),
      sources_(std::move(sources)) {
    setObjectName(QStringLiteral("SpectrumDock"));
    BuildControls();
    refresh_.setInterval(kRefreshMilliseconds);
    connect(&refresh_, &QTimer::timeout, this, &SpectrumDock::Refresh);
    // The timer runs only while the dock is visible; becoming visible refreshes at once instead of
    // after one interval.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) {
            refresh_.start();
            Refresh();
        } else {
            refresh_.stop();
        }
    });
    // The dock's own settings may have come from a workspace; Refresh works the spectrum out
    // again only when a setting it reads changed.
    connect(&measurement_, &Measurement::Changed, this, [this] {
        ShowSettings();
        Refresh();
    });
}

void SpectrumDock::BuildControls() {
    // The channel box starts empty; ListChannels fills it on the first Refresh.
    channel_ =
        NewComboBox(QStringLiteral("SpectrumChannel"), {},
                    QStringLiteral("The channel whose spectrum is shown, or every visible one"));
    QStringList windows;
    for (const char* text : kWindowTexts) {
        windows << QString::fromLatin1(text);
    }
    window_ = NewComboBox(QStringLiteral("SpectrumWindow"), windows,
                          QStringLiteral("The window the points are weighted with; flat top reads "
                                         "amplitudes exactly, the others part sines better"));
    amplitude_ = NewComboBox(QStringLiteral("SpectrumAmplitude"),
                             {QStringLiteral("Peak"), QStringLiteral("RMS")},
                             QStringLiteral("A sine's amplitude as its peak or as its RMS"));
    scale_ = NewComboBox(
        QStringLiteral("SpectrumScale"), {QStringLiteral("Linear"), QStringLiteral("dB")},
        QStringLiteral("Amplitudes in the channel's unit, or in decibels of its full "
                       "scale (dBFS) or of one unit"));
    export_ = new QPushButton(QStringLiteral("Export CSV..."));
    export_->setObjectName(QStringLiteral("SpectrumExportCsv"));
    export_->setToolTip(QStringLiteral("The spectrum as shown, one row per frequency"));
    ShowSettings();
    // `activated` fires only on a user's choice, not when ShowSettings sets an index, so showing
    // the stored settings never writes them back.
    for (QComboBox* box : {channel_, window_, amplitude_, scale_}) {
        connect(box, &QComboBox::activated, this, &SpectrumDock::PickSettings);
    }
    connect(export_, &QPushButton::clicked, this, &SpectrumDock::ExportCsv);

    rangeLabel_ = new QLabel;
    rangeLabel_->setObjectName(QStringLiteral("SpectrumRange"));
    warning_ = new QLabel;
    warning_->setObjectName(QStringLiteral("SpectrumWarning"));
    warning_->setStyleSheet(QStringLiteral("color: #d00000;"));
    warning_->setWordWrap(true);
    warning_->hide();
    view_ = new SpectrumView;
    connect(view_, &SpectrumView::PointerMoved, this, &SpectrumDock::ShowPointer);
    peaks_ = new QLabel;
    peaks_->setObjectName(QStringLiteral("SpectrumPeak"));
    peaks_->setWordWrap(true);
    peaks_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pointer_ = new QLabel;
    pointer_->setObjectName(QStringLiteral("SpectrumReadout"));

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    auto* controls = new QHBoxLayout;
    controls->addWidget(channel_);
    controls->addWidget(window_);
    controls->addWidget(amplitude_);
    controls->addWidget(scale_);
    controls->addStretch();
    controls->addWidget(export_);
    layout->addLayout(controls);
    layout->addWidget(rangeLabel_);
    layout->addWidget(warning_);
    layout->addWidget(view_, 1);
    layout->addWidget(peaks_);
    layout->addWidget(pointer_);
    setWidget(content);
}

void SpectrumDock::ListChannels() {
    QStringList titles;
    for (int c = 0; c < series_.Count(); ++c) {
        titles << series_.Title(c);
    }
    // The box is rebuilt only when the titles change or its entry count is off; the +1 is the "All
    // visible" entry. This keeps the selection steady between refreshes.
    if (titles == listedTitles_ && channel_->count() == titles.size() + 1) {
        return;
    }
    listedTitles_ = titles;
    channel_->clear();
    // "All visible" carries kAllVisible as its data, and each channel carries its index.
    channel_->addItem(QStringLiteral("All visible"), SpectrumSettings::kAllVisible);
    for (int c = 0; c < titles.size(); ++c) {
        channel_->addItem(titles[c], c);
    }
    // Clearing the box loses its selection; ShowSettings restores it from the stored settings.
    ShowSettings();
}

void SpectrumDock::ShowSettings() {
    const SpectrumSettings& settings = measurement_.Settings().Spectrum;
    // A channel that is not there (yet) shows every visible one; the choice is kept for when it
    // comes back.
    channel_->setCurrentIndex(std::max(channel_->findData(settings.Channel), 0));
    window_->setCurrentIndex(static_cast<int>(settings.Window));
    amplitude_->setCurrentIndex(static_cast<int>(settings.Amplitude));
    scale_->setCurrentIndex(static_cast<int>(settings.Scale));
}

std::vector<int> SpectrumDock::ChosenChannels() const {
    const int chosen = channel_->currentData().toInt();
    // A stored index beyond the series falls back to all visible channels; a channel chosen by
    // name is shown even while it is hidden in the plot.
    if (chosen != SpectrumSettings::kAllVisible && chosen < series_.Count()) {
        return {chosen};
    }
    std::vector<int> channels;
    for (int c = 0; c < series_.Count(); ++c) {
        if (series_.Visible(c)) {
            channels.push_back(c);
        }
    }
    return channels;
}

void SpectrumDock::PickSettings() {
    MeasureSettings kept = measurement_.Settings();
    kept.Spectrum = {channel_->currentData().toInt(),
                     static_cast<SpectrumWindow>(window_->currentIndex()),
                     static_cast<SpectrumAmplitude>(amplitude_->currentIndex()),
                     static_cast<SpectrumScale>(scale_->currentIndex())};
    // Settings are stored only when they really change, so picking the same entry again emits no
    // Changed signal.
    if (!(kept.Spectrum == measurement_.Settings().Spectrum)) {
        measurement_.SetSettings(kept);
    }
}

void SpectrumDock::Refresh() {
    if (isHidden()) {
        return;
    }
    ListChannels();
    Basis basis;
    basis.range = sources_.range();
    basis.points = series_.Between(basis.range.FromX, basis.range.ToX);
    basis.filling = sources_.filling();
    basis.channels = ChosenChannels();
    const MeasureSettings& settings = measurement_.Settings();
    basis.settings = settings.Spectrum;
    basis.scalings = settings.Scalings;
    basis.derived = settings.Derived;
    basis.period = measurement_.Period().Seconds();
    // An unchanged Basis skips Compute, so repeated timer ticks over the same data cost little;
    // the filling value is part of it too.
    if (basis_ && *basis_ == basis) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    Compute(basis);
    basis_ = basis;
    // A spectrum that takes long is followed less often, so the window stays responsive.
    refresh_.setInterval(std::max<int>(kRefreshMilliseconds,
                                       static_cast<int>(clock.elapsed()) * kRefreshesPerCompute));
}

void SpectrumDock::Compute(const Basis& basis) {
    const SpectrumSettings& settings = measurement_.Settings().Spectrum;
    // The period used is kept, so bin widths and frequency texts match this spectrum even if the
    // period changes later.
    periodUsed_ = measurement_.Period().Seconds();
    shown_ = basis.channels;
    // spectra_ is resized to match shown_, and readings_ is rebuilt, so index i refers to the same
    // channel in all three arrays and in picture.curves.
    spectra_.resize(shown_.size());
    readings_.clear();
    SpectrumPicture picture;
    QStringList units;
    std::size_t notANumber = 0;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const int channel = shown_[i];
        values_.clear();
        series_.AppendValues(channel, basis.points, values_);
        analyser_.Compute(values_, settings.Window, spectra_[i]);
        notANumber += spectra_[i].NotANumber;
        // A reading turns the raw spectrum into the chosen amplitude, scale and unit; EndValues is
        // passed along, and the reading's use of it is not shown here.
        readings_.emplace_back(settings, series_.Unit(channel), series_.EndValues(channel));
        const SpectrumReading& reading = readings_.back();
        SpectrumCurve curve{QColor::fromRgb(series_.Rgb(channel)), {}};
        curve.values.resize(spectra_[i].Bins());
        for (std::size_t k = 0; k < curve.values.size(); ++k) {
            curve.values[k] = static_cast<float>(reading.Value(spectra_[i], k));
        }
        picture.curves.push_back(std::move(curve));
        // removeAll before the append keeps each unit only once; the axis names a unit only when
        // exactly one non-empty unit remains.
        units.removeAll(reading.Unit());
        units << reading.Unit();
    }
    const std::size_t total = basis.points.End - basis.points.Begin;
    // The first spectrum's point count stands for all channels; 0 is read as too few points for a
    // spectrum, as the range line shows.
    const std::size_t used = spectra_.empty() ? 0 : spectra_.front().Points;
    picture.binWidth = BinWidth();
    picture.decibels = settings.Scale == SpectrumScale::Decibel;
    picture.frequencyTitle = QStringLiteral("Frequency [%1]").arg(FrequencyUnit());
    picture.amplitudeTitle = units.size() == 1 && !units.front().isEmpty()
                                 ? QStringLiteral("Amplitude [%1]").arg(units.front())
                                 : QStringLiteral("Amplitude");
    view_->Show(std::move(picture));

    QString points;
    if (shown_.empty()) {
        points = QStringLiteral("no channel visible");
    } else if (used == 0) {
        points = QStringLiteral("too few points for a spectrum (at least %1)")
                     .arg(SpectrumAnalyser::kFewestPoints);
    } else if (used == total) {
        points = QStringLiteral("%1 points").arg(used);
    } else {
        // The analyser may use fewer points than the range holds; they are the newest ones, e.g.
        // "the newest 512 of 1000 points".
        points = QStringLiteral("the newest %1 of %2 points").arg(used).arg(total);
    }
    rangeLabel_->setText(AnalysisRangeText(basis.range, measurement_.TimeAxisPeriod()) +
                         QStringLiteral("; ") + points +
                         QStringLiteral(", %1 window").arg(window_->currentText()));
    QStringList warnings;
    // Only the span actually used, the last `used` points of the range, is checked for failed
    // frame tests: with End 1000 and used 512, that is 488..1000.
    if (used > 0 && sources_.framesMissing({basis.points.End - used, basis.points.End})) {
        warnings << QStringLiteral(
            "Frame tests failed in this range: a frame may be missing, so the spectrum is not "
            "exact.");
    }
    if (notANumber > 0) {
        warnings
            << QStringLiteral("%1 values without a number were taken as the mean.").arg(notANumber);
    }
    warning_->setText(warnings.join(QLatin1Char(' ')));
    warning_->setVisible(!warnings.isEmpty());
    export_->setEnabled(used > 0);
    ShowPeaks();
    pointer_->clear();
}

double SpectrumDock::BinWidth() const {
    const std::size_t points = spectra_.empty() ? 0 : spectra_.front().Points;
    if (points == 0) {
        // With no spectrum, a width of 1 keeps the frequency arithmetic finite.
        return 1.0;
    }
    // Width = 1 / (N · T): 1000 points at 0.001 s give 1 Hz per bin. With no period, T is 1 and
    // the width is in cycles per sample: 1/1000.
    return 1.0 / (static_cast<double>(points) * periodUsed_.value_or(1.0));
}

QString SpectrumDock::FrequencyUnit() const {
    return periodUsed_ ? QStringLiteral("Hz") : QStringLiteral("cycles/sample");
}

QString SpectrumDock::FrequencyText(double bin) const {
    const double frequency = bin * BinWidth();
    return periodUsed_ ? FormatSi(frequency, QStringLiteral("Hz"), 6)
                       : QStringLiteral("%1 cycles/sample").arg(QString::number(frequency, 'g', 6));
}

QString SpectrumDock::ValueText(double value, const SpectrumReading& reading) const {
    const QString number =
        reading.Decibels() ? QString::number(value, 'f', 2) : QString::number(value, 'g', 5);
    return reading.Unit().isEmpty() ? number : number + QLatin1Char(' ') + reading.Unit();
}

void SpectrumDock::ShowPeaks() {
    QStringList lines;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        // A channel without bins gets no peak line.
        if (spectra_[i].Bins() == 0) {
            continue;
        }
        const SpectralPeak peak = FindPeak(spectra_[i]);
        lines << QStringLiteral("%1: peak at %2, %3")
                     .arg(series_.Title(shown_[i]), FrequencyText(peak.Bin),
                          ValueText(readings_[i].SineValue(peak.Amplitude), readings_[i]));
    }
    peaks_->setText(lines.join(QLatin1Char('\n')));
}

void SpectrumDock::ShowPointer(std::optional<std::size_t> bin) {
    // A pointer off the spectrum, or with nothing computed, clears the readout.
    if (!bin || spectra_.empty() || *bin >= spectra_.front().Bins()) {
        pointer_->clear();
        return;
    }
    QStringList parts{FrequencyText(static_cast<double>(*bin))};
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        parts << QStringLiteral("%1 %2").arg(
            series_.Title(shown_[i]),
            ValueText(readings_[i].Value(spectra_[i], *bin), readings_[i]));
    }
    pointer_->setText(parts.join(QStringLiteral("   ")));
}

void SpectrumDock::ExportCsv() {
    // Export takes the curves as drawn, already turned into the reading's scale and stored as
    // floats, and not the raw spectra.
    const SpectrumPicture& picture = view_->Picture();
    if (picture.Bins() == 0) {
        dialogs_.ShowMessage(
            QStringLiteral("There is no spectrum to export: the range holds too "
                           "few points."));
        return;
    }
    const FileFormatInfo& csv = FileFormatInfoOf(FileFormat::Csv);
    const std::optional<QString> path = dialogs_.AskSaveFileName({csv.filter, csv.extension, true});
    if (!path) {
        return;
    }
    std::vector<SpectrumColumn> columns;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const QString unit = readings_[i].Unit();
        const QString title = series_.Title(shown_[i]);
        // The column title carries the unit in brackets when there is one, e.g. "CH1 [V]".
        columns.push_back({unit.isEmpty() ? title : QStringLiteral("%1 [%2]").arg(title, unit),
                           picture.curves[i].values});
    }
    const SaveResult saved = SaveSpectrumCsv(
        *path, QStringLiteral("frequency [%1]").arg(FrequencyUnit()), picture.binWidth, columns);
    if (!saved) {
        dialogs_.ShowMessage(saved.ErrorText, kFileErrorTitle);
    }
}

}  // namespace tracelet
