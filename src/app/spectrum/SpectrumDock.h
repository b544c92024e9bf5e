#pragma once

#include "measure/ChannelSeries.h"
#include "measure/MeasureSettings.h"
#include "measure/Spectrum.h"
#include "measure/SpectrumReading.h"
#include "plot/AnalysisRange.h"

#include <QDockWidget>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace tracelet {

class Measurement;
class SpectrumView;
class UserDialogs;

// The "Spectrum" dock: the amplitude spectrum of a channel, or of every visible one, over the X
// range the window supplies (the view, or the interval marks), with the window, peak or RMS,
// linear or decibels. Lines around the plot say which points it took, warn of a range where a
// frame may be missing, give each channel's peak and the values under the mouse. While shown it
// follows the range a few times a second; a range and settings that did not change are not
// computed again, so a paused view stays as it is.
class SpectrumDock : public QDockWidget {
    Q_OBJECT
  public:
    struct Sources {
        std::function<AnalysisRange()> range;
        // Whether a frame may be missing between two points of the range.
        std::function<bool(SequenceRange)> framesMissing;
        // Changes whenever the points held are replaced (a new run, a file opened).
        std::function<std::uint64_t()> filling;
    };

    static constexpr int kRefreshMilliseconds = 250;

    SpectrumDock(const ChannelSeries& series, Measurement& measurement, UserDialogs& dialogs,
                 Sources sources, QWidget* parent = nullptr);

    // Computes the spectra again when their range, points or settings changed; nothing while
    // the dock is hidden.
    void Refresh();
    // Writes what the dock shows to a CSV file the user names.
    void ExportCsv();

  private:
    // What the spectra were last computed from.
    struct Basis {
        SequenceRange points;
        std::uint64_t filling = 0;
        std::vector<int> channels;
        AnalysisRange range;
        // What of the measurement the spectrum reads; the measurement also changes with every
        // link health update, which must not cost a spectrum.
        SpectrumSettings settings;
        ChannelScalings scalings;
        DerivedChannels derived;
        std::optional<double> period;

        bool operator==(const Basis& other) const {
            return points == other.points && filling == other.filling &&
                   channels == other.channels && range.FromX == other.range.FromX &&
                   range.ToX == other.range.ToX && range.BetweenMarks == other.range.BetweenMarks &&
                   settings == other.settings && scalings == other.scalings &&
                   derived == other.derived && period == other.period;
        }
    };

    void BuildControls();
    // The channel list again when channels came or went or were renamed.
    void ListChannels();
    // The settings in force into the controls (a workspace, the next start).
    void ShowSettings();
    std::vector<int> ChosenChannels() const;
    void PickSettings();
    void Compute(const Basis& basis);
    void ShowPeaks();
    void ShowPointer(std::optional<std::size_t> bin);
    QString FrequencyText(double bin) const;
    QString ValueText(double value, const SpectrumReading& reading) const;
    // Frequency units per bin, and their name.
    double BinWidth() const;
    QString FrequencyUnit() const;

    const ChannelSeries& series_;
    Measurement& measurement_;
    UserDialogs& dialogs_;
    Sources sources_;
    SpectrumAnalyser analyser_;
    std::vector<double> values_;
    // Per channel shown: its index, spectrum and reading.
    std::vector<int> shown_;
    std::vector<Spectrum> spectra_;
    std::vector<SpectrumReading> readings_;
    std::optional<Basis> basis_;
    std::optional<double> periodUsed_;
    QStringList listedTitles_;
    QTimer refresh_;

    QComboBox* channel_;
    QComboBox* window_;
    QComboBox* amplitude_;
    QComboBox* scale_;
    QPushButton* export_;
    QLabel* rangeLabel_;
    QLabel* warning_;
    SpectrumView* view_;
    QLabel* peaks_;
    QLabel* pointer_;
};

}  // namespace tracelet
