/*
 * Creates the XY dock hidden on the right. Its own toggle action, renamed and relabelled, goes
 * into the View menu, so the entry's tick follows the dock.
 */
#include "XyControls.h"

#include "app/window/WindowParts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace tracelet {

XyControls::XyControls(const WindowParts& window, XyDock::Sources sources)
    : QObject(&window.window), dock_(new XyDock(std::move(sources), &window.window)) {
    dock_->hide();
    window.window.addDockWidget(Qt::RightDockWidgetArea, dock_);
    QAction* show = dock_->toggleViewAction();
    show->setObjectName(QStringLiteral("ShowXy"));
    show->setText(QStringLiteral("&XY"));
    show->setStatusTip(QStringLiteral("One channel against another, the older points fading"));
    window.view.addAction(show);
}

}  // namespace tracelet
