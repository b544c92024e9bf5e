#pragma once

#include "XyDock.h"

#include <QObject>

namespace tracelet {

struct WindowParts;

// The XY view in the main window: the "XY" dock, hidden at start, and its View menu entry.
class XyControls : public QObject {
    Q_OBJECT
  public:
    XyControls(const WindowParts& window, XyDock::Sources sources);

    XyDock* Dock() const { return dock_; }

  private:
    XyDock* dock_;
};

}  // namespace tracelet
