#pragma once

#include "files/WorkspaceFile.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace tracelet {

class UserDialogs;

// File > "Save Workspace..." and "Open Workspace...": the whole setup to and from a file of the
// user's choice. The window says what its setup is and applies one; opening is refused while a
// run lasts, as the other entries that change the setup are.
class WorkspaceControls : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        UserDialogs& dialogs;
        // True after telling the user to stop first.
        std::function<bool()> refuseWhileRunning;
        std::function<Workspace()> current;
        // Changes everything at once, as if the user had typed it all.
        std::function<void(const Workspace&)> apply;
    };

    WorkspaceControls(QWidget& window, Parts parts);

    // Puts both entries into the menu before `before`.
    void AddToFileMenu(QMenu& file, QAction* before);

    // Applies the workspace in the file; the message saying why not when it does not read, with
    // nothing changed.
    QString Open(const QString& path);

  private:
    void SaveClick();
    void OpenClick();

    Parts parts_;
    QAction* save_;
    QAction* open_;
};

}  // namespace tracelet
