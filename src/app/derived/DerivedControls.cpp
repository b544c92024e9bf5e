/*
 * Adds a "Derived Channels..." action, owned with this object by the window, to the window's view;
 * it opens the dialog on the current derived channels and applies the result only when accepted.
 */
#include "DerivedControls.h"

#include "DerivedDialog.h"

#include "app/window/WindowParts.h"
#include "measure/DerivedTraces.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace tracelet {

DerivedControls::DerivedControls(const WindowParts& window, Parts parts)
    : QObject(&window.window),
      parts_(parts),
      edit_(new QAction(QStringLiteral("&Derived Channels..."), this)),
      dialog_(new DerivedDialog(&window.window)) {
    edit_->setObjectName(QStringLiteral("DerivedChannels"));
    edit_->setStatusTip(QStringLiteral(
        "32-bit and float values from two channels, and expressions over the channels"));
    connect(edit_, &QAction::triggered, this, &DerivedControls::Edit);
    window.view.addAction(edit_);
}

void DerivedControls::Edit() {
    // A cancelled dialog returns nothing, leaving the derived traces as they were.
    if (const std::optional<DerivedChannels> edited = dialog_->Edit(parts_.derived.Channels())) {
        parts_.derived.SetChannels(*edited);
    }
}

}  // namespace tracelet
