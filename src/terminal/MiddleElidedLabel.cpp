/*
 * Shows a start, a middle and an end as one plain-text line, shortening only the middle when the
 * label is too narrow. SetParts stores the parts and asks for a new layout. The size hints give
 * the whole text's width as preferred, and start plus "..." plus end as the least. Fit, run on
 * every SetParts and every resize, picks the text that fits the current width.
 */
#include "MiddleElidedLabel.h"

#include <QFontMetrics>

#include <algorithm>

namespace tracelet {

namespace {

// Characters of the middle part that stay visible at the least.
const QString kShortestMiddle = QStringLiteral("...");

}  // namespace

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QLabel(parent) {
    // Plain text, so parts holding '<' or '&' are shown as typed and never read as markup.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void MiddleElidedLabel::SetParts(const QString& start, const QString& middle, const QString& end) {
    start_ = start;
    middle_ = middle;
    end_ = end;
    setToolTip(middle);
    // The size hints depend on the parts, so the layout must ask for them again.
    updateGeometry();
    Fit();
}

QSize MiddleElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    return {metrics.horizontalAdvance(start_ + middle_ + end_) + margins,
            QLabel::sizeHint().height()};
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    return {metrics.horizontalAdvance(start_ + kShortestMiddle + end_) + margins,
            QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void MiddleElidedLabel::Fit() {
    const QFontMetrics metrics(font());
    const int width = contentsRect().width() - 2 * margin();
    const QString whole = start_ + middle_ + end_;
    // Measured whole, as the size hint is: the parts' widths need not add up to it exactly.
    if (metrics.horizontalAdvance(whole) <= width) {
        setText(whole);
        return;
    }
    // Width left for the middle once the fixed parts are measured: at 200 px with a 40 px start
    // and a 30 px end, 130 px.
    const int room = width - metrics.horizontalAdvance(start_) - metrics.horizontalAdvance(end_);
    const auto elided = [&](int middleWidth) {
        return start_ + metrics.elidedText(middle_, Qt::ElideMiddle, std::max(middleWidth, 0)) +
               end_;
    };
    QString text = elided(room);
    // The joined text can measure wider than the sum of its parts. One retry takes the overshoot
    // from the middle, so a text measuring 204 px at 200 retries with 126.
    if (const int excess = metrics.horizontalAdvance(text) - width; excess > 0) {
        text = elided(room - excess);
    }
    setText(text);
}

}  // namespace tracelet
