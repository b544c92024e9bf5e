#pragma once

#include "files/Recorder.h"

#include <QObject>

class QAction;
class QLabel;

namespace tracelet {

struct WindowParts;

// The window's side of recording: File > "Record..." and "Stop Recording", and a status bar
// panel with the file's name, size and duration, shown only while a recording lasts.
class RecorderControls : public QObject {
    Q_OBJECT
  public:
    // Both entries go into the File menu, the panel into the status bar.
    RecorderControls(const WindowParts& window, Recorder::Parts parts);

  private:
    void RecordClick();
    void Refresh();

    UserDialogs& dialogs_;
    Recorder recorder_;
    QAction* record_;
    QAction* stop_;
    QLabel* panel_;
};

}  // namespace tracelet
