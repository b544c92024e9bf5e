#pragma once

#include "files/WorkspaceFile.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;

namespace tracelet {

class UserDialogs;
struct WindowParts;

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
        // Changes everything at once, as if the user had typed it all; the windows read their
        // own groups from the file at `path`.
        std::function<void(const Workspace&, const QString& path)> apply;
    };

    // Puts both entries into the File menu beside Open and Save, which also take the window's
    // contents to and from files.
    WorkspaceControls(const WindowParts& window, Parts parts);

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
