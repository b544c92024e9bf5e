#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace tracelet {

class ClickableLabel;

// The font of the terminal's display and send box: fixed pitch, so hex columns line up.
QFont TerminalFont();

// A byte counter that a click resets.
ClickableLabel* CounterLabel(const QString& objectName, QWidget* parent);

template <typename Widget>
Widget* Named(Widget* widget, const QString& objectName) {
    widget->setObjectName(objectName);
    return widget;
}

}  // namespace tracelet
