#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QPainter;

namespace tracelet {

// One channel's spectrum as shown: the value of each bin, DC first, in its channel's colour.
struct SpectrumCurve {
    QColor colour;
    std::vector<float> values;
};

// What the spectrum plot shows: curves over the same bins, bin k at k * binWidth on the
// frequency axis, and the axes' titles.
struct SpectrumPicture {
    std::vector<SpectrumCurve> curves;
    double binWidth = 1.0;
    QString frequencyTitle;
    QString amplitudeTitle;
    bool decibels = false;

    std::size_t Bins() const { return curves.empty() ? 0 : curves.front().values.size(); }
};

// Paints a spectrum on the plot's black: a dotted grid at 1-2-5 ticks, the axes' labels and
// titles, and each curve. Where bins are denser than pixels, a column shows the smallest and the
// largest of its bins as one line, so a narrow peak among a million bins stays in sight.
class SpectrumRenderer {
  public:
    SpectrumRenderer();

    void Paint(QPainter& painter, const QRect& area, const SpectrumPicture& picture) const;

    // The part of `area` the curves take.
    static QRect DataArea(const QRect& area);
    // The bin nearest to pixel column x of the data area; nothing outside it or without bins.
    static std::optional<std::size_t> BinAt(const QRect& dataArea, std::size_t bins, int x);
    // The amplitudes the Y axis spans: from 0 to a little above the largest value, or in
    // decibels a fixed depth below the largest value's round top.
    static std::pair<double, double> AmplitudeRange(const SpectrumPicture& picture);

  private:
    QFont font_;
};

}  // namespace tracelet
