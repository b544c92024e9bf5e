/*
 * Plots one channel's values against another's in a dock. Refreshes come from a timer that runs
 * only while the dock is shown. Each refresh rebuilds the channel lists, gathers the newest
 * points, either of the held data when live or of the plot's visible X range, into frame_, and has
 * the canvas repaint it through XyPicture. The controls write user edits into the Xy part of the
 * measurement's settings, and every Changed signal from the measurement pushes those settings back
 * into the controls.
 */
#include "XyDock.h"

#include "measure/ChannelSeries.h"
#include "measure/Measurement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tracelet {

namespace {

// Four refreshes a second while the dock is shown.
constexpr int kRefreshMilliseconds = 250;

// The drawing area: paints whatever frame the dock holds.
class XyCanvas : public QWidget {
  public:
    explicit XyCanvas(XyDock& dock) : dock_(dock) {
        setObjectName(QStringLiteral("XyCanvas"));
        setMinimumSize(240, 180);
        // With an opaque paint event Qt does not clear the area first, so PaintFrame has to cover
        // every pixel.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        dock_.PaintFrame(painter, size(), PlotPalette::Screen());
    }

  private:
    XyDock& dock_;
};

}  // namespace

XyDock::XyDock(Sources sources, QWidget* parent)
    : QDockWidget(QStringLiteral("XY"), parent),
      sources_(std::move(sources)),
      xChannel_(new QComboBox),
      yChannel_(new QComboBox),
      points_(new QSpinBox),
      equalScales_(new QCheckBox(QStringLiteral("Equal scales"))),
      canvas_(new XyCanvas(*this)) {
    setObjectName(QStringLiteral("XyDock"));
    xChannel_->setObjectName(QStringLiteral("XyXChannel"));
    yChannel_->setObjectName(QStringLiteral("XyYChannel"));
    points_->setObjectName(QStringLiteral("XyPoints"));
    // Because the spin box clamps setValue to this range, a stored Points value outside the limits
    // shows as the nearest limit.
    points_->setRange(XySettings::kMinPoints, XySettings::kMaxPoints);
    points_->setToolTip(QStringLiteral("The newest points shown; older ones fade"));
    equalScales_->setObjectName(QStringLiteral("XyEqualScales"));

    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("X")));
    choices->addWidget(xChannel_);
    choices->addWidget(new QLabel(QStringLiteral("Y")));
    choices->addWidget(yChannel_);
    choices->addWidget(new QLabel(QStringLiteral("Points")));
    choices->addWidget(points_);
    choices->addWidget(equalScales_);
    choices->addStretch();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(choices);
    layout->addWidget(canvas_, 1);
    setWidget(content);

    // The lists are filled before ShowSettings so it has entries to select.
    UpdateChannelLists();
    ShowSettings(sources_.measurement.Settings().Xy);
    for (QComboBox* list : {xChannel_, yChannel_}) {
        // activated fires only on a user's choice, not on setCurrentIndex, so the code's own
        // selections are not stored back. Points are stored only when editing finishes, not on
        // every step.
        connect(list, &QComboBox::activated, this, &XyDock::StoreSettings);
    }
    connect(points_, &QSpinBox::editingFinished, this, &XyDock::StoreSettings);
    connect(equalScales_, &QCheckBox::toggled, this, &XyDock::StoreSettings);
    // Settings applied whole (a workspace) show here too.
    connect(&sources_.measurement, &Measurement::Changed, this, [this] {
        UpdateChannelLists();
        ShowSettings(sources_.measurement.Settings().Xy);
        Refresh();
    });

    refresh_.setInterval(kRefreshMilliseconds);
    connect(&refresh_, &QTimer::timeout, this, &XyDock::Refresh);
    // A dock that becomes visible also refreshes at once instead of waiting for the first tick.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown) {
            refresh_.start();
            Refresh();
        } else {
            refresh_.stop();
        }
    });
}

void XyDock::UpdateChannelLists() {
    QStringList titles;
    for (int c = 0; c < sources_.series.Count(); ++c) {
        titles << sources_.series.Title(c);
    }
    // Rebuilding only when the titles differ keeps each tick from resetting the lists.
    if (titles == listed_) {
        return;
    }
    listed_ = titles;
    for (QComboBox* list : {xChannel_, yChannel_}) {
        // The signals are blocked so that refilling a list stores nothing.
        const QSignalBlocker quiet(list);
        const int chosen = list->currentIndex();
        list->clear();
        list->addItems(titles);
        // The old choice is kept and clamped to the new last index: 5 with four titles becomes 3,
        // and any choice with no titles becomes -1, meaning no selection.
        list->setCurrentIndex(std::min(chosen, static_cast<int>(titles.size()) - 1));
    }
}

void XyDock::ShowSettings(const XySettings& settings) {
    // `last` is -1 for empty lists, so both channels then end up unselected. A stored channel
    // beyond the list is capped at the last entry.
    const int last = xChannel_->count() - 1;
    const QSignalBlocker quietX(xChannel_), quietY(yChannel_), quietPoints(points_),
        quietEqual(equalScales_);
    xChannel_->setCurrentIndex(std::min(settings.XChannel, last));
    yChannel_->setCurrentIndex(std::min(settings.YChannel, last));
    points_->setValue(settings.Points);
    equalScales_->setChecked(settings.EqualScales);
}

void XyDock::StoreSettings() {
    // Starting from the stored settings lets an unselected list (-1) keep the channel already
    // stored.
    XySettings settings = sources_.measurement.Settings().Xy;
    // A channel missing from the lists (a derived channel not defined now) keeps its place.
    if (xChannel_->currentIndex() >= 0) {
        settings.XChannel = xChannel_->currentIndex();
    }
    if (yChannel_->currentIndex() >= 0) {
        settings.YChannel = yChannel_->currentIndex();
    }
    settings.Points = points_->value();
    settings.EqualScales = equalScales_->isChecked();
    sources_.measurement.SetXy(settings);
    Refresh();
}

void XyDock::GatherPoints() {
    x_.clear();
    y_.clear();
    const ChannelSeries& series = sources_.series;
    const int xChannel = xChannel_->currentIndex();
    const int yChannel = yChannel_->currentIndex();
    // Without a valid pair of channels the frame is emptied, so nothing is drawn.
    if (xChannel < 0 || yChannel < 0 || xChannel >= series.Count() || yChannel >= series.Count()) {
        frame_ = {};
        return;
    }
    SequenceRange range;
    if (sources_.live()) {
        range = series.Held();
    } else {
        const auto [from, to] = sources_.visibleX();
        range = series.Between(from, to);
    }
    const auto newest = static_cast<std::uint64_t>(points_->value());
    // Only the newest `points` of the range are kept: End 5000 with 300 points gives Begin
    // max(Begin, 4700). When End is at most the count, 0 is used instead, so the unsigned
    // subtraction cannot wrap.
    range.Begin = std::max(range.Begin, range.End > newest ? range.End - newest : 0);
    series.AppendValues(xChannel, range, x_);
    series.AppendValues(yChannel, range, y_);
    // The colour comes from the Y channel.
    frame_ = {x_,
              y_,
              ChannelLabel(series, xChannel),
              ChannelLabel(series, yChannel),
              series.Rgb(yChannel),
              equalScales_->isChecked()};
}

void XyDock::Refresh() {
    // While hidden, even calls from StoreSettings or a Changed signal leave frame_ as it was.
    if (!isVisible()) {
        return;
    }
    UpdateChannelLists();
    GatherPoints();
    canvas_->update();
}

void XyDock::PaintFrame(QPainter& painter, QSize size, const PlotPalette& palette) {
    picture_.Paint(painter, size, frame_, palette);
}

}  // namespace tracelet
