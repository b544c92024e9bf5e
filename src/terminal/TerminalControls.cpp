/*
 * Gives the terminal's panes a shared look: a fixed-pitch system font at 13 pixels, and a counter
 * label that starts at "0", shows a pointing hand and a tooltip, and is at least 90 pixels wide.
 */
#include "TerminalControls.h"

#include "ClickableLabel.h"

#include <QFontDatabase>

namespace tracelet {

QFont TerminalFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    return font;
}

ClickableLabel* CounterLabel(const QString& objectName, QWidget* parent) {
    auto* label = new ClickableLabel(QStringLiteral("0"), parent);
    label->setObjectName(objectName);
    label->setMinimumWidth(90);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(QStringLiteral("Click to reset the count"));
    return label;
}

}  // namespace tracelet
