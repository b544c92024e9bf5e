/*
 * Adds the Open Workspace and Save Workspace entries to the File menu and carries them out through
 * the callbacks in Parts. Saving asks for a file name and writes the setup the window reports.
 * Opening is refused during a run; otherwise it asks for a file, loads it and hands the result to
 * the window to apply. A load or save failure comes back as text and is shown under the file error
 * title.
 */
#include "WorkspaceControls.h"

#include "app/window/WindowParts.h"
#include "common/UserDialogs.h"
#include "files/FileMessages.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace tracelet {

namespace {

// The two option sets differ only in their last flag, which is true for the save dialog.
const FileDialogOptions kSaveDialog{QStringLiteral("Tracelet workspace (*.tracelet)|*.tracelet"),
                                    QStringLiteral("tracelet"), true};
const FileDialogOptions kOpenDialog{QStringLiteral("Tracelet workspace (*.tracelet)|*.tracelet"),
                                    QStringLiteral("tracelet"), false};

}  // namespace

WorkspaceControls::WorkspaceControls(const WindowParts& window, Parts parts)
    : QObject(&window.window),
      parts_(std::move(parts)),
      save_(new QAction(QStringLiteral("Save &Workspace..."), this)),
      open_(new QAction(QStringLiteral("Open Wor&kspace..."), this)) {
    save_->setObjectName(QStringLiteral("SaveWorkspace1"));
    save_->setStatusTip(
        QStringLiteral("Keep the channels, the port and the measuring settings in a file"));
    connect(save_, &QAction::triggered, this, &WorkspaceControls::SaveClick);
    open_->setObjectName(QStringLiteral("OpenWorkspace1"));
    open_->setStatusTip(QStringLiteral("Set up everything as a workspace file says"));
    connect(open_, &QAction::triggered, this, &WorkspaceControls::OpenClick);
    // Both entries go before the first export entry, Open above Save.
    window.file.insertActions(&window.fileExports, {open_, save_});
}

// No dialog and no run check happen here, so the window can call Open directly. The workspace is
// applied only when LoadWorkspace returns one; otherwise the setup is left untouched and
// LoadWorkspace's error text is returned.
QString WorkspaceControls::Open(const QString& path) {
    QString error;
    const std::optional<Workspace> workspace = LoadWorkspace(path, error);
    if (workspace) {
        parts_.apply(*workspace, path);
    }
    return error;
}

void WorkspaceControls::SaveClick() {
    const std::optional<QString> path = parts_.dialogs.AskSaveFileName(kSaveDialog);
    if (!path) {
        return;
    }
    if (const SaveResult saved = SaveWorkspace(*path, parts_.current()); !saved) {
        parts_.dialogs.ShowMessage(saved.ErrorText, kFileErrorTitle);
    }
}

void WorkspaceControls::OpenClick() {
    if (parts_.refuseWhileRunning()) {
        return;
    }
    const std::optional<QString> path = parts_.dialogs.AskOpenFileName(kOpenDialog);
    if (!path) {
        return;
    }
    if (const QString error = Open(*path); !error.isEmpty()) {
        parts_.dialogs.ShowMessage(error, kFileErrorTitle);
    }
}

}  // namespace tracelet
