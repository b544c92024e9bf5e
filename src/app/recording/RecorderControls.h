#pragma once

#include "files/Recorder.h"

#include <QObject>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;

namespace tracelet {

// The window's side of recording: File > "Record..." and "Stop Recording", and a status bar
// panel with the file's name, size and duration, shown only while a recording lasts.
class RecorderControls : public QObject {
    Q_OBJECT
  public:
    RecorderControls(QMainWindow& window, Recorder::Parts parts);

    // Puts both entries into the menu before `before`.
    void AddToFileMenu(QMenu& file, QAction* before);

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
